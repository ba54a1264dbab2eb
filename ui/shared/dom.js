// Building page elements.

export const SVG_NS = "http://www.w3.org/2000/svg";

// An element with a class (none when empty) and children (nodes or text).
export function el(tag, className, ...children) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  node.append(...children);
  return node;
}

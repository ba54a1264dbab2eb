// Selection geometry in view coordinates. No DOM access.

export const MIN_SELECTION = 4;

// Rounds to the nearest integer, halves upward.
export function roundHalfUp(value) {
  return Math.floor(value + 0.5);
}

export function normalize({ x, y, w, h }) {
  return {
    x: w < 0 ? x + w : x,
    y: h < 0 ? y + h : y,
    w: Math.abs(w),
    h: Math.abs(h),
  };
}

export function contains({ x, y, w, h }, px, py) {
  return px >= x && px <= x + w && py >= y && py <= y + h;
}

export function isTooSmall(selection) {
  const { w, h } = normalize(selection);
  return w < MIN_SELECTION || h < MIN_SELECTION;
}

// Moving keeps the size and stops flush with the view's edges.
export function moveSelection(start, mx, my, px, py, W, H) {
  return {
    x: Math.min(Math.max(start.x + (px - mx), 0), W - start.w),
    y: Math.min(Math.max(start.y + (py - my), 0), H - start.h),
    w: start.w,
    h: start.h,
  };
}

export const HANDLES = ["nw", "n", "ne", "e", "se", "s", "sw", "w"];

// Resizing by one handle; crossing the opposite edge flips the rectangle.
export function resizeSelection(handle, start, mx, my, px, py) {
  const dx = px - mx;
  const dy = py - my;
  let { x, y, w, h } = start;
  if (handle.includes("w")) { x += dx; w -= dx; }
  if (handle.includes("e")) w += dx;
  if (handle.includes("n")) { y += dy; h -= dy; }
  if (handle.includes("s")) h += dy;
  return normalize({ x, y, w, h });
}

export function coordinateLabel(px, py, W, H, scale) {
  return {
    left: Math.min(px + 14, W - 120),
    top: Math.min(py + 16, H - 40),
    text: `${roundHalfUp(px * scale)}, ${roundHalfUp(py * scale)}`,
  };
}

export function sizeLabel(selection, W, scale) {
  const { x, y, w, h } = normalize(selection);
  return {
    left: Math.min(x, W - 110),
    top: y > 34 ? y - 30 : y + 8,
    text: `${roundHalfUp(w * scale)} × ${roundHalfUp(h * scale)}`,
  };
}

// Pixel size of the exported image for a selection at the given image scale.
export function exportSize(selection, scale) {
  const { w, h } = normalize(selection);
  return {
    width: Math.max(1, roundHalfUp(w * scale)),
    height: Math.max(1, roundHalfUp(h * scale)),
  };
}

// The screen corners the pieces of the dim mask are pinned to.
export const DIM_CORNERS = ["topLeft", "topRight", "bottomRight", "bottomLeft"];

// The size of each piece of the dim mask, measured from the screen corner it is
// pinned to: together they cover everything outside the selection exactly once,
// and the whole screen when there is no selection.
export function dimPieceSizes(sel, W, H) {
  if (!sel) return { topLeft: [W, H], topRight: [0, 0], bottomRight: [0, 0], bottomLeft: [0, 0] };
  const right = sel.x + sel.w, bottom = sel.y + sel.h;
  return {
    topLeft: [right, sel.y],
    topRight: [W - right, bottom],
    bottomRight: [W - sel.x, H - bottom],
    bottomLeft: [sel.x, H - sel.y],
  };
}

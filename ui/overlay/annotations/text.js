// Text: made from the editor at commit (it has no drag stage); lines are
// drawn unwrapped, each 1.3 × size below the previous one.

export const TEXT_FONT_FAMILY = "'Inter Variable', 'Segoe UI', sans-serif";
export const LINE_HEIGHT = 1.3;

export function textFromEditor({ x, y, value }, color, fontSize) {
  if (value.trim() === "") return null;
  return { kind: "text", x, y, text: value, color, size: fontSize };
}

export default {
  kind: "text",
  start: () => null,
  update: (record) => record,
  finish: () => true,
  draw(ctx, { x, y, text, color, size }) {
    ctx.font = `600 ${size}px ${TEXT_FONT_FAMILY}`;
    ctx.fillStyle = color;
    ctx.textBaseline = "top";
    text.split("\n").forEach((line, i) => ctx.fillText(line, x, y + i * LINE_HEIGHT * size));
  },
};

// One entry per annotation kind. The drawing tools start records of the kind
// of the same name; `move` and `text` start none.
import arrow from "./arrow.js";
import rect from "./rect.js";
import ellipse from "./ellipse.js";
import pen from "./pen.js";
import blur from "./blur.js";
import text from "./text.js";

const KINDS = new Map([arrow, rect, ellipse, pen, blur, text].map((entry) => [entry.kind, entry]));

export function startAnnotation(tool, px, py, style) {
  const entry = KINDS.get(tool);
  return entry ? entry.start(px, py, style) : null;
}

export function updateAnnotation(record, px, py) {
  return KINDS.get(record.kind).update(record, px, py);
}

export function finishAnnotation(record) {
  return KINDS.get(record.kind).finish(record);
}

export function drawAnnotation(ctx, record, imageContext) {
  ctx.save();
  KINDS.get(record.kind).draw(ctx, record, imageContext);
  ctx.restore();
}

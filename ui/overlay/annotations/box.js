// Shared start/update/finish of the kinds dragged out as a box
// (rectangle, ellipse, pixelated area): signed w and h from the press point.
import { normalize } from "../geometry.js";

export function boxStart(kind, px, py, extra) {
  return { kind, x: px, y: py, w: 0, h: 0, ...extra };
}

export function boxUpdate(record, px, py) {
  return { ...record, w: px - record.x, h: py - record.y };
}

// A box survives unless it is under 3 px in both directions.
export function boxFinish({ w, h }) {
  return !(Math.abs(w) < 3 && Math.abs(h) < 3);
}

// A kind drawn as an outline of the dragged box, in its colour and stroke width;
// trace(ctx, box) adds the outline's path for the normalised box.
export function outlinedBox(kind, trace) {
  return {
    kind,
    start: (px, py, { color, strokeWidth }) => boxStart(kind, px, py, { color, width: strokeWidth }),
    update: boxUpdate,
    finish: boxFinish,
    draw(ctx, record) {
      ctx.strokeStyle = record.color;
      ctx.lineWidth = record.width;
      ctx.lineJoin = "round";
      ctx.beginPath();
      trace(ctx, normalize(record));
      ctx.stroke();
    },
  };
}

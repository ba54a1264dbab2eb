// Rectangle outline with slightly rounded corners.
import { normalize } from "../geometry.js";
import { boxStart, boxUpdate, boxFinish } from "./box.js";

function roundedRectPath(ctx, x, y, w, h, r) {
  if (typeof ctx.roundRect === "function") {
    ctx.roundRect(x, y, w, h, r);
    return;
  }
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

export default {
  kind: "rect",
  start: (px, py, { color, strokeWidth }) => boxStart("rect", px, py, { color, width: strokeWidth }),
  update: boxUpdate,
  finish: boxFinish,
  draw(ctx, record) {
    const { x, y, w, h } = normalize(record);
    ctx.strokeStyle = record.color;
    ctx.lineWidth = record.width;
    ctx.lineJoin = "round";
    ctx.beginPath();
    roundedRectPath(ctx, x, y, w, h, Math.min(3, w / 2, h / 2));
    ctx.stroke();
  },
};

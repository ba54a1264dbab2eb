// Ellipse outline inscribed in the dragged box.
import { normalize } from "../geometry.js";
import { boxStart, boxUpdate, boxFinish } from "./box.js";

export default {
  kind: "ellipse",
  start: (px, py, { color, strokeWidth }) => boxStart("ellipse", px, py, { color, width: strokeWidth }),
  update: boxUpdate,
  finish: boxFinish,
  draw(ctx, record) {
    const { x, y, w, h } = normalize(record);
    ctx.strokeStyle = record.color;
    ctx.lineWidth = record.width;
    ctx.lineJoin = "round";
    ctx.beginPath();
    ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2);
    ctx.stroke();
  },
};

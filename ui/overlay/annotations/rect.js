// Rectangle outline with slightly rounded corners.
import { outlinedBox } from "./box.js";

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

export default outlinedBox("rect", (ctx, { x, y, w, h }) => {
  roundedRectPath(ctx, x, y, w, h, Math.min(3, w / 2, h / 2));
});

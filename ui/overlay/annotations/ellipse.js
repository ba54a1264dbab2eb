// Ellipse outline inscribed in the dragged box.
import { outlinedBox } from "./box.js";

export default outlinedBox("ellipse", (ctx, { x, y, w, h }) => {
  ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2);
});

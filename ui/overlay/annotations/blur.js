// Pixelated area: the frozen image under the box, scaled down to a coarse
// grid and back up without smoothing, so every cell is one flat block.
import { normalize } from "../geometry.js";
import { pixelGrid } from "../pixelate.js";
import { boxStart, boxUpdate, boxFinish } from "./box.js";

export default {
  kind: "blur",
  start: (px, py) => boxStart("blur", px, py, {}),
  update: boxUpdate,
  finish: boxFinish,
  draw(ctx, record, { image, imageScale: s }) {
    const { x, y, w, h } = normalize(record);
    if (w < 2 || h < 2) return;
    const sw = w * s;
    const sh = h * s;
    const { cols, rows } = pixelGrid(sw, sh);
    const small = document.createElement("canvas");
    small.width = cols;
    small.height = rows;
    const smallCtx = small.getContext("2d");
    if (!smallCtx) return;
    smallCtx.imageSmoothingEnabled = true;
    smallCtx.drawImage(image, x * s, y * s, sw, sh, 0, 0, cols, rows);
    ctx.save();
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(small, x, y, w, h);
    ctx.restore();
  },
};

// Drawing the annotation surface and composing the exported PNG.
import { normalize, exportSize } from "./geometry.js";
import { drawAnnotation } from "./annotations/registry.js";
import { textFromEditor } from "./annotations/text.js";

// Redraws the live surface whole: the annotations, then the pending one,
// clipped to the selection, at the device pixel ratio.
export function redrawSurface(canvas, { selection, annotations, pending }, imageContext, W, H) {
  if (!imageContext || !selection || (annotations.length === 0 && !pending)) {
    // Nothing to draw: the layer holds no pixels at all. A monitor-sized canvas
    // costs megabytes, and clearing it on every pointer move takes a frame's time.
    if (canvas.width !== 0 || canvas.height !== 0) {
      canvas.width = 0;
      canvas.height = 0;
    }
    return;
  }
  const r = window.devicePixelRatio || 1;
  const pixelWidth = Math.round(W * r);
  if (canvas.width !== pixelWidth) {
    canvas.width = pixelWidth;
    canvas.height = Math.round(H * r);
  }
  const ctx = canvas.getContext("2d");
  ctx.setTransform(r, 0, 0, r, 0, 0);
  ctx.clearRect(0, 0, W, H);
  const { x, y, w, h } = normalize(selection);
  ctx.save();
  ctx.beginPath();
  ctx.rect(x, y, w, h);
  ctx.clip();
  for (const record of annotations) drawAnnotation(ctx, record, imageContext);
  if (pending) drawAnnotation(ctx, pending, imageContext);
  ctx.restore();
}

// Draws the selection at the image's own resolution with every committed
// annotation and the editor's uncommitted text on a canvas of its own; null
// without a selection or image.
function composeCanvas({ selection, annotations, editing, color, fontSize }, imageContext) {
  if (!selection || !imageContext) return null;
  const { image, imageScale: s } = imageContext;
  const { x, y, w, h } = normalize(selection);
  const { width, height } = exportSize(selection, s);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  if (!ctx) return null;
  if (w > 0 && h > 0) ctx.drawImage(image, x * s, y * s, w * s, h * s, 0, 0, width, height);
  ctx.save();
  ctx.scale(s, s);
  ctx.translate(-x, -y);
  for (const record of annotations) drawAnnotation(ctx, record, imageContext);
  const editorText = editing ? textFromEditor(editing, color, fontSize) : null;
  if (editorText) drawAnnotation(ctx, editorText, imageContext);
  ctx.restore();
  return { canvas, ctx };
}

// The composed selection as a PNG data URL, or null.
export function composePng(state, imageContext) {
  return composeCanvas(state, imageContext)?.canvas.toDataURL("image/png") ?? null;
}

// The composed selection as { width, height, pixels } (RGBA bytes, top row
// first), or null: quicker to hand over than a PNG the page would encode itself.
export function composePixels(state, imageContext) {
  const composed = composeCanvas(state, imageContext);
  if (!composed) return null;
  const { canvas, ctx } = composed;
  const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
  return { width: canvas.width, height: canvas.height, pixels: data };
}

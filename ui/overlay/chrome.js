// The layers drawn over the frozen image: dim mask, crosshair, coordinate
// label, hint, frame with handles and size label.
import { HANDLES, DIM_CORNERS, normalize, coordinateLabel, sizeLabel, dimPieceSizes } from "./geometry.js";

import { el } from "../shared/dom.js";

function setShown(node, shown) {
  node.hidden = !shown;
}

export function createChrome(onHandlePress) {
  // The dim mask is four pieces around the selection, each pinned to its own
  // corner of the screen (a pinwheel: top, right, bottom, left), so a moving
  // edge resizes pieces instead of reshaping one screen-sized path, which the
  // view repainted whole at every pointer move.
  const dim = el("div", "ov-dim");
  const dimPieces = {};
  for (const corner of DIM_CORNERS) {
    dimPieces[corner] = el("div", "ov-dim-piece");
    const pinned = el("div", `ov-dim-corner ov-dim-corner--${corner}`);
    pinned.append(dimPieces[corner]);
    dim.append(pinned);
  }

  const hint = el("div", "ov-hint");
  hint.append(el("div", "ov-hint-text", "Arraste para selecionar uma área"), el("div", "ov-keycap", "Esc"), el("div", "ov-hint-text", "cancela"));

  const frame = el("div", "ov-frame");
  const handles = HANDLES.map((name) => {
    const handle = el("div", `ov-handle ov-handle--${name}`);
    handle.dataset.handle = name;
    handle.addEventListener("pointerdown", (event) => {
      event.stopPropagation();
      onHandlePress(event, name);
    });
    return handle;
  });
  frame.append(...handles);

  const els = {
    dim, dimPieces, hint, frame, handles,
    crossV: el("div", "ov-cross-v"),
    crossH: el("div", "ov-cross-h"),
    coords: el("div", "ov-coords"),
    size: el("div", "ov-size"),
  };
  els.layers = [dim, els.crossV, els.crossH, els.coords, hint, frame, els.size];
  return els;
}

export function renderChrome(els, state, W, H, scale) {
  const sel = state.selection ? normalize(state.selection) : null;

  for (const [corner, [width, height]] of Object.entries(dimPieceSizes(sel, W, H))) {
    Object.assign(els.dimPieces[corner].style, { width: `${width}px`, height: `${height}px` });
  }

  const idle = state.phase === "idle" && state.hasImage;
  for (const node of [els.crossV, els.crossH, els.coords, els.hint]) setShown(node, idle);
  if (idle) {
    const { x, y } = state.pointer;
    els.crossV.style.left = `${x}px`;
    els.crossH.style.top = `${y}px`;
    const label = coordinateLabel(x, y, W, H, scale);
    els.coords.style.left = `${label.left}px`;
    els.coords.style.top = `${label.top}px`;
    els.coords.textContent = label.text;
  }

  setShown(els.frame, Boolean(sel));
  if (sel) {
    Object.assign(els.frame.style, { left: `${sel.x}px`, top: `${sel.y}px`, width: `${sel.w}px`, height: `${sel.h}px` });
  }
  const handlesShown = state.phase === "selected" && state.tool === "move";
  for (const handle of els.handles) setShown(handle, handlesShown);

  const sizeShown = Boolean(sel) && (state.phase === "selecting" || state.phase === "selected");
  setShown(els.size, sizeShown);
  if (sizeShown) {
    const label = sizeLabel(sel, W, scale);
    els.size.style.left = `${label.left}px`;
    els.size.style.top = `${label.top}px`;
    els.size.textContent = label.text;
  }
}

// Where the toolbar, its popovers and the text size bar go. No DOM access.

export const TOOLBAR_WIDTH = 505;
export const TOOLBAR_HEIGHT = 46;
const MARGIN = 8;
const GAP = 12;
const POPOVER_FLIP_TOP = 150;

// `width` is the toolbar's laid-out width, TOOLBAR_WIDTH unless measured.
export function placeToolbar({ x, y, w, h }, W, H, width = TOOLBAR_WIDTH) {
  let top = y + h + GAP;
  if (top + TOOLBAR_HEIGHT > H - MARGIN) top = y - TOOLBAR_HEIGHT - GAP;
  if (top < MARGIN) {
    top = Math.max(MARGIN, Math.min(H - TOOLBAR_HEIGHT - MARGIN, y + h - TOOLBAR_HEIGHT - GAP));
  }
  const left = Math.max(MARGIN, Math.min(x + w - width, W - width - MARGIN));
  return { left, top };
}

export function popoverDirection(toolbarTop) {
  return toolbarTop < POPOVER_FLIP_TOP ? "down" : "up";
}

export function placeTextSizeBar(editorX, editorY, fontSize, W) {
  const left = Math.max(MARGIN, Math.min(editorX, W - 210));
  const above = editorY - TOOLBAR_HEIGHT;
  const top = above < MARGIN ? editorY + fontSize * 1.3 + 14 : above;
  return { left, top };
}

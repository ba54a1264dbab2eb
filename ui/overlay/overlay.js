// The overlay page: the frozen image of one monitor, the selection, the
// annotations and the toolbar. Every handler changes `state` and calls
// render(), which redraws the view from it.
import { buildBridge } from "../shared/bridge.js";
import { normalize, contains, isTooSmall, moveSelection, resizeSelection } from "./geometry.js";
import { startAnnotation, updateAnnotation, finishAnnotation } from "./annotations/registry.js";
import { textFromEditor } from "./annotations/text.js";
import * as history from "./history.js";
import { loadPreferences, savePreferences } from "./preferences.js";
import { overlayKeyAction, HeldKeys } from "./keys.js";
import { placeToolbar, TOOLBAR_WIDTH } from "./toolbar-layout.js";
import { createChrome, renderChrome } from "./chrome.js";
import { redrawSurface, composePng, composePixels } from "./compose.js";
import { TextEditor } from "./text-editor.js";
import { TextSizeBar } from "./text-sizebar.js";
import { Toolbar } from "./toolbar.js";
import { buildImage } from "./image.js";

const bridge = await buildBridge();

// The page's state as each capture finds it; the tool preferences are read
// afresh, another overlay may have changed them.
function freshState() {
  return {
    hasImage: false,
    imageWidth: 0,
    phase: "idle",
    selection: null,
    ...history.EMPTY_HISTORY,
    pending: null,
    tool: "move",
    ...loadPreferences(window.localStorage),
    editing: null,
    pointer: { x: -100, y: -100 },
    drag: null,
    afterDrag: null,
  };
}

let state = freshState();
savePreferences(window.localStorage, state);

// The view's size is read when used: a window that was never shown reports 0 × 0.
const viewWidth = () => document.documentElement.clientWidth || window.innerWidth;
const viewHeight = () => document.documentElement.clientHeight || window.innerHeight;
const imageScale = () => (state.hasImage && viewWidth() > 0 ? state.imageWidth / viewWidth() : 1);
const imageContext = () => (state.hasImage ? { image: shot, imageScale: imageScale() } : null);

// ---- the view ----
const root = document.createElement("div");
root.className = "ov-root";
const shot = document.createElement("canvas");
shot.className = "ov-shot";
const surface = document.createElement("canvas");
surface.className = "ov-annot";
const chrome = createChrome(pressHandle);
const editor = new TextEditor({
  onInput: (value) => { state.editing = { ...state.editing, value }; render(); },
  onEnter: () => commitEditing(),
  onBlur: (to) => {
    const keepsEditor = to && ((toolbar && toolbar.el.contains(to)) || sizeBar.el.contains(to));
    if (!keepsEditor) commitEditing();
  },
});
const sizeBar = new TextSizeBar({
  onFontSizeChange: (size) => setPreference("fontSize", size),
  onRelease: () => editor.focus(),
});
let toolbar = null;
root.append(shot, surface, ...chrome.layers, editor.el, sizeBar.el);
// A press on the view never moves the keyboard focus by itself; the editor,
// the text size bar and the toolbar stop their own presses before this.
root.addEventListener("mousedown", (event) => event.preventDefault());
document.body.append(root);

// ---- page operations ----
function doCopy() {
  const image = composePixels(state, imageContext());
  if (image) bridge.copyPixels(image);
}

function doSave() {
  const url = composePng(state, imageContext());
  if (url) bridge.saveImage(url);
}

function doCancel() {
  bridge.cancelCapture();
}

function applyHistory(next) {
  state.annotations = next.annotations;
  state.redo = next.redo;
}

function commitEditing() {
  if (!state.editing) return;
  const record = textFromEditor(state.editing, state.color, state.fontSize);
  state.editing = null;
  if (record) applyHistory(history.commit(state, record));
  render();
}

function setPreference(key, value) {
  state[key] = value;
  savePreferences(window.localStorage, state);
  render();
}

function setTool(tool) {
  if (tool !== "text") commitEditing();
  state.tool = tool;
  render();
}

function resetSelection() {
  // A drag in progress goes too, or its next move would rebuild a selection.
  Object.assign(state, { selection: null, ...history.EMPTY_HISTORY, pending: null, editing: null, phase: "idle", tool: "move", drag: null, afterDrag: null });
}

function startCreate(px, py) {
  state.drag = { type: "create", ax: px, ay: py };
  state.selection = { x: px, y: py, w: 0, h: 0 };
  state.phase = "selecting";
}

function capturePointer(event) {
  if (typeof root.setPointerCapture === "function") {
    try { root.setPointerCapture(event.pointerId); } catch { /* the pointer is already gone */ }
  }
}

// ---- pointer ----
root.addEventListener("pointerdown", (event) => {
  if (event.button !== 0 || !state.hasImage) return;
  const px = event.clientX;
  const py = event.clientY;
  if (state.editing) {
    commitEditing();
    return;
  }
  if (state.phase === "idle" || !state.selection) {
    startCreate(px, py);
  } else {
    const inside = contains(normalize(state.selection), px, py);
    if (state.tool === "move") {
      if (inside) {
        state.drag = { type: "move-sel", start: normalize(state.selection), mx: px, my: py };
      } else {
        applyHistory(history.EMPTY_HISTORY);
        startCreate(px, py);
      }
    } else if (inside && state.tool === "text") {
      event.preventDefault(); // the press does not move the focus; the editor takes it
      state.editing = { x: px, y: py, value: "" };
    } else if (inside) {
      state.pending = startAnnotation(state.tool, px, py, state);
      state.drag = { type: "draw" };
    }
  }
  capturePointer(event);
  render();
});

function pressHandle(event, handle) {
  if (event.button !== 0 || !state.selection) return;
  state.drag = { type: "resize", handle, start: normalize(state.selection), mx: event.clientX, my: event.clientY };
  capturePointer(event);
  render();
}

window.addEventListener("pointermove", (event) => {
  const px = event.clientX;
  const py = event.clientY;
  state.pointer = { x: px, y: py };
  // A move with no button down means the release went elsewhere (another
  // window, a grab): the drag ends here instead of following the hovering pointer.
  if (state.drag && event.buttons === 0) endDrag();
  const drag = state.drag;
  if (!drag) {
    // Only the crosshair and its label follow a hovering pointer.
    renderChrome(chrome, state, viewWidth(), viewHeight(), imageScale());
    return;
  }
  if (drag.type === "create") {
    state.selection = { x: drag.ax, y: drag.ay, w: px - drag.ax, h: py - drag.ay };
  } else if (drag.type === "move-sel") {
    state.selection = moveSelection(drag.start, drag.mx, drag.my, px, py, viewWidth(), viewHeight());
  } else if (drag.type === "resize") {
    state.selection = resizeSelection(drag.handle, drag.start, drag.mx, drag.my, px, py);
  } else if (drag.type === "draw" && state.pending) {
    state.pending = updateAnnotation(state.pending, px, py);
  }
  render();
});

function endDrag() {
  const drag = state.drag;
  if (!drag) return;
  state.drag = null;
  if (drag.type === "create") {
    if (isTooSmall(state.selection)) {
      state.selection = null;
      state.phase = "idle";
    } else {
      state.selection = normalize(state.selection);
      state.phase = "selected";
    }
  } else if (drag.type === "draw") {
    if (state.pending && finishAnnotation(state.pending)) applyHistory(history.commit(state, state.pending));
    state.pending = null;
  }
  render();
  const next = state.afterDrag;
  state.afterDrag = null;
  if (next && state.phase === "selected") next();
}
window.addEventListener("pointerup", endDrag);
window.addEventListener("pointercancel", endDrag);

window.addEventListener("contextmenu", (event) => {
  event.preventDefault();
  state.afterDrag = null;
  if (state.phase === "selected") {
    resetSelection();
    render();
  } else {
    doCancel();
  }
});

// ---- keyboard ----
const KEY_ACTIONS = {
  commitEditing,
  cancel: doCancel,
  undo: () => { applyHistory(history.undo(state)); render(); },
  redo: () => { applyHistory(history.redo(state)); render(); },
  copy: () => whenDragEnds(doCopy),
  save: () => whenDragEnds(doSave),
};

// The web view queues pointer and key events apart, so a key pressed just
// after the button's release can reach the page before that release does (a
// busy machine shows it). A copy or save pressed during a drag therefore runs
// when the drag ends, on the selection the drag leaves.
function whenDragEnds(action) {
  if (state.drag) {
    state.afterDrag = action;
  } else if (state.phase === "selected") {
    action();
  }
}

const heldKeys = new HeldKeys();
const keyId = (event) => event.code || event.key;
window.addEventListener("keyup", (event) => heldKeys.release(keyId(event)));
window.addEventListener("blur", () => heldKeys.forget());

window.addEventListener("keydown", (event) => {
  const { key, code, ctrlKey, metaKey, shiftKey } = event;
  const repeat = heldKeys.press(keyId(event));
  const result = overlayKeyAction({ key, code, ctrlKey, metaKey, shiftKey, repeat }, {
    editorOpen: Boolean(state.editing),
    editorFocused: editor.hasFocus(),
    phase: state.phase,
  });
  if (!result) return;
  if (result.prevent) event.preventDefault();
  if (result.action) KEY_ACTIONS[result.action]();
});

// ---- drawing ----
function renderToolbar(W, H) {
  if (state.phase !== "selected") {
    toolbar?.el.remove();
    toolbar = null;
    return;
  }
  if (!toolbar) {
    toolbar = new Toolbar({
      onToolChange: setTool,
      onColorChange: (color) => setPreference("color", color),
      onStrokeWidthChange: (width) => setPreference("strokeWidth", width),
      onFontSizeChange: (size) => setPreference("fontSize", size),
      onUndo: KEY_ACTIONS.undo,
      onRedo: KEY_ACTIONS.redo,
      onSave: doSave,
      onCopy: doCopy,
      onCancel: doCancel,
    });
    root.append(toolbar.el);
  }
  // The buttons may lay out wider than the nominal box; place by the real
  // width so the toolbar never leaves the view.
  if (toolbar.el.offsetWidth > 0) toolbar.width = toolbar.el.offsetWidth;
  const width = Math.max(TOOLBAR_WIDTH, toolbar.width ?? 0);
  const placement = state.selection && !state.drag ? placeToolbar(normalize(state.selection), W, H, width) : null;
  toolbar.update({
    placement,
    tool: state.tool,
    color: state.color,
    strokeWidth: state.strokeWidth,
    fontSize: state.fontSize,
    canUndo: state.annotations.length > 0,
    canRedo: state.redo.length > 0,
  });
}

function cursorFor() {
  if (state.phase !== "selected") return "crosshair";
  if (state.tool === "move") return "default";
  return state.tool === "text" ? "text" : "crosshair";
}

function render() {
  const W = viewWidth();
  const H = viewHeight();
  root.style.cursor = cursorFor();
  root.dataset.phase = state.phase;
  renderChrome(chrome, state, W, H, imageScale());
  redrawSurface(surface, state, imageContext(), W, H);
  editor.render(state.editing, state.color, state.fontSize, W);
  sizeBar.render(state.editing, state.fontSize, W);
  renderToolbar(W, H);
}

// A window that is shown for the first time gets its size only then.
window.addEventListener("resize", render);
if (typeof ResizeObserver === "function") new ResizeObserver(() => render()).observe(root);

// ---- start-up handshake ----
bridge.onOverlayInit(({ bitmap, order, width, height }) => {
  if (!buildImage(shot, bitmap, width, height, order)) return;
  state.hasImage = true;
  state.imageWidth = width;
  render();
  bridge.overlayPainted();
});
// The cycle has ended: everything of it goes, the image's pixels included,
// and the page is ready for the next one without loading itself again.
bridge.onOverlayReset(() => {
  state = freshState();
  shot.width = 0;
  shot.height = 0;
  toolbar?.el.remove();
  toolbar = null;
  editor.el.blur();
  render();
  bridge.overlayReady();
});
bridge.overlayReady();
render();

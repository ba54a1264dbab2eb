// The overlay's page-wide key rules. No DOM access: the caller passes the
// key event's fields (with `repeat` from HeldKeys) and the page state, and
// applies the returned action.
import { shortcutLetter } from "../shared/key-letter.js";

// A key held down repeats its press; these keys end the capture cycle (or, for
// Esc, first the text) on their first press only, so holding one never sends
// a second copy or save, nor cancels what the first press kept open.
const ONCE = { action: null, prevent: true };

// The keys down as this page saw them, which tells a held key's repeated press
// from a new one. The event's own repeat flag cannot be trusted for that: the
// web view calls a press a repeat whenever it missed the key's last release,
// as it does when that key ended the previous cycle and hid the window.
export class HeldKeys {
  #down = new Set();

  // True when the key was already down: the press repeats.
  press(code) {
    const repeat = this.#down.has(code);
    this.#down.add(code);
    return repeat;
  }

  release(code) {
    this.#down.delete(code);
  }

  // The page lost the keyboard: releases may go elsewhere now.
  forget() {
    this.#down.clear();
  }
}

export function overlayKeyAction({ key, code, repeat, ctrlKey, metaKey, shiftKey }, { editorOpen, editorFocused, phase }) {
  if (key === "Escape") {
    // The cancel also takes the default away: the embedding web view re-sends a
    // key press the page leaves unhandled to its window, and when the cancel
    // has already hidden that window the re-sent press is dropped, leaving the
    // view to swallow the first key of the next capture.
    if (repeat) return ONCE;
    return editorOpen ? { action: "commitEditing", prevent: true } : { action: "cancel", prevent: true };
  }
  if (editorFocused) return null;
  const mod = ctrlKey || metaKey;
  const letter = mod ? shortcutLetter({ key, code }) : null;
  if (letter === "Z") return { action: shiftKey ? "redo" : "undo", prevent: true };
  if (letter === "Y") return { action: "redo", prevent: true };
  // While a selection is still being dragged out, copy and save stand: the
  // caller runs them when the drag ends.
  const exporting = phase === "selected" || phase === "selecting";
  if (letter === "C" || key === "Enter") {
    if (!exporting) return null;
    return repeat ? ONCE : { action: "copy", prevent: true };
  }
  if (letter === "S" && exporting) return repeat ? ONCE : { action: "save", prevent: true };
  return null;
}

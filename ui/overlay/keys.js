// The overlay's page-wide key rules. No DOM access: the caller passes the
// key event's fields and the page state, and applies the returned action.
import { shortcutLetter } from "../shared/key-letter.js";

// A key held down repeats its press; these keys end the capture cycle (or, for
// Esc, first the text) on their first press only, so holding one never sends
// a second copy or save, nor cancels what the first press kept open.
const ONCE = { action: null, prevent: true };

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
  if (letter === "C" || key === "Enter") {
    if (phase !== "selected") return null;
    return repeat ? ONCE : { action: "copy", prevent: true };
  }
  if (letter === "S" && phase === "selected") return repeat ? ONCE : { action: "save", prevent: true };
  return null;
}

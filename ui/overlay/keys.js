// The overlay's page-wide key rules. No DOM access: the caller passes the
// key event's fields and the page state, and applies the returned action.

export function overlayKeyAction({ key, ctrlKey, metaKey, shiftKey }, { editorOpen, editorFocused, phase }) {
  if (key === "Escape") {
    // The cancel also takes the default away: the embedding web view re-sends a
    // key press the page leaves unhandled to its window, and when the cancel
    // has already hidden that window the re-sent press is dropped, leaving the
    // view to swallow the first key of the next capture.
    return editorOpen ? { action: "commitEditing", prevent: true } : { action: "cancel", prevent: true };
  }
  if (editorFocused) return null;
  const mod = ctrlKey || metaKey;
  const letter = key.length === 1 ? key.toLowerCase() : "";
  if (mod && letter === "z") return { action: shiftKey ? "redo" : "undo", prevent: true };
  if (mod && letter === "y") return { action: "redo", prevent: true };
  if ((mod && letter === "c") || key === "Enter") {
    return phase === "selected" ? { action: "copy", prevent: true } : null;
  }
  if (mod && letter === "s" && phase === "selected") return { action: "save", prevent: true };
  return null;
}

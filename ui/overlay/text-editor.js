// The text box in which a text annotation is typed before it is committed.
import { TEXT_FONT_FAMILY, LINE_HEIGHT } from "./annotations/text.js";

const PADDING_X = 6 * 2;
const BORDER = 1.5 * 2;
const CARET_ROOM = 2;
const MIN_WIDTH = 40;

export class TextEditor {
  // onInput(value) on typing; onEnter() for Enter without Shift outside an
  // input method composition; onBlur(relatedTarget) when the box loses focus.
  constructor({ onInput, onEnter, onBlur }) {
    const el = document.createElement("textarea");
    el.className = "ov-text-editor";
    el.rows = 1;
    el.spellcheck = false;
    el.placeholder = "Texto…";
    el.setAttribute("autocomplete", "off");
    el.hidden = true;
    for (const type of ["pointerdown", "mousedown"]) el.addEventListener(type, (event) => event.stopPropagation());
    el.addEventListener("input", () => onInput(el.value));
    el.addEventListener("keydown", (event) => {
      const composing = event.isComposing || event.keyCode === 229;
      if (event.key === "Enter" && !event.shiftKey && !composing) {
        event.preventDefault();
        onEnter();
      }
    });
    el.addEventListener("paste", (event) => {
      // Only plain text goes in, with line breaks as single line feeds.
      event.preventDefault();
      const text = (event.clipboardData?.getData("text/plain") ?? "").replace(/\r\n?/g, "\n");
      el.setRangeText(text, el.selectionStart, el.selectionEnd, "end");
      onInput(el.value);
    });
    el.addEventListener("blur", (event) => onBlur(event.relatedTarget));
    this.el = el;
    this.measure = document.createElement("canvas").getContext("2d");
    this.shownAt = null;
  }

  render(editing, color, fontSize, W) {
    const el = this.el;
    if (!editing) {
      el.hidden = true;
      this.shownAt = null;
      return;
    }
    const opening = el.hidden;
    el.hidden = false;
    if (opening) el.value = editing.value;
    el.style.left = `${editing.x}px`;
    el.style.top = `${editing.y}px`;
    el.style.color = color;
    el.style.caretColor = color;
    el.style.fontSize = `${fontSize}px`;
    this.fit(fontSize, W);
    if (opening) {
      el.focus();
      setTimeout(() => { if (!el.hidden) el.focus(); }, 0);
    }
  }

  // Grows with the content: as wide as the longest line, within 40 px and
  // 60 % of the view, and as tall as the wrapped text.
  fit(fontSize, W) {
    const el = this.el;
    this.measure.font = `600 ${fontSize}px ${TEXT_FONT_FAMILY}`;
    const textWidth = Math.max(0, ...el.value.split("\n").map((line) => this.measure.measureText(line).width));
    const width = Math.min(Math.max(MIN_WIDTH, Math.ceil(textWidth) + PADDING_X + BORDER + CARET_ROOM), W * 0.6);
    el.style.width = `${width}px`;
    el.style.height = `${Math.ceil(fontSize * LINE_HEIGHT) + 4 + BORDER}px`;
    el.style.height = `${el.scrollHeight + BORDER}px`;
  }

  hasFocus() {
    return !this.el.hidden && document.activeElement === this.el;
  }

  focus() {
    if (!this.el.hidden) this.el.focus();
  }
}

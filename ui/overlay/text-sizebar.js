// The small bar beside the open text editor with the font size slider.
import { FONT_RANGE } from "./preferences.js";
import { placeTextSizeBar } from "./toolbar-layout.js";
import { createSlider } from "./slider.js";

export class TextSizeBar {
  constructor({ onFontSizeChange, onRelease }) {
    const el = document.createElement("div");
    el.className = "ov-text-sizebar";
    el.hidden = true;
    this.slider = createSlider(FONT_RANGE, onFontSizeChange);
    el.append(...this.slider.elements);
    // Presses stay on the bar and leave the focus where it is, except on the
    // slider, which may take it; releasing over the bar hands the keyboard
    // back to the editor.
    for (const type of ["pointerdown", "mousedown"]) {
      el.addEventListener(type, (event) => {
        event.stopPropagation();
        if (event.target !== this.slider.input) event.preventDefault();
      });
    }
    el.addEventListener("pointerup", () => onRelease());
    this.el = el;
  }

  render(editing, fontSize, W) {
    this.el.hidden = !editing;
    if (!editing) return;
    const { left, top } = placeTextSizeBar(editing.x, editing.y, fontSize, W);
    this.el.style.left = `${left}px`;
    this.el.style.top = `${top}px`;
    this.slider.set(FONT_RANGE, fontSize);
  }
}

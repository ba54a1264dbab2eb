// The floating toolbar shown beside a fixed selection: tools, colour and
// size popovers, undo/redo and the save/copy/cancel actions.
import { el } from "../shared/dom.js";
import { icon } from "../shared/icons.js";
import { PALETTE, STROKE_RANGE, FONT_RANGE } from "./preferences.js";
import { popoverDirection } from "./toolbar-layout.js";
import { createSlider } from "./slider.js";

export const TOOLS = [
  { id: "move", icon: "pointer", size: 17, title: "Selecionar / mover" },
  { id: "arrow", icon: "arrow-up-right", size: 17, title: "Seta" },
  { id: "rect", icon: "square", size: 16, title: "Retângulo" },
  { id: "ellipse", icon: "circle", size: 16, title: "Elipse" },
  { id: "pen", icon: "pencil", size: 16, title: "Caneta" },
  { id: "text", icon: "letter", size: 16, title: "Texto" },
  { id: "blur", icon: "drops", size: 16, title: "Censurar (pixelar)" },
];

const DARK_CHECK = new Set(["#FFFFFF", "#FFD60A", "#FF8D48"]);

function button(title, className = "") {
  const node = document.createElement("button");
  node.type = "button";
  node.className = `tb-btn ${className}`.trim();
  node.title = title;
  node.setAttribute("aria-label", title);
  return node;
}

function separator() {
  return el("div", "tb-sep");
}

// A button with a popover anchored to it.
function anchor(btn) {
  return el("div", "tb-anchor", btn);
}

export class Toolbar {
  constructor(callbacks) {
    this.callbacks = callbacks;
    this.popover = null; // "color" | "size" | null
    this.props = null;

    const bar = el("div", "toolbar");
    // Presses never reach the page and never take the focus (an open text
    // editor keeps it); the size slider stops its press before this.
    for (const type of ["pointerdown", "mousedown"]) {
      bar.addEventListener(type, (event) => {
        event.stopPropagation();
        event.preventDefault();
      });
    }

    this.toolButtons = new Map();
    for (const tool of TOOLS) {
      const btn = button(tool.title);
      btn.dataset.tool = tool.id;
      btn.append(icon(tool.icon, tool.size));
      btn.addEventListener("click", () => {
        this.setPopover(null);
        callbacks.onToolChange(tool.id);
      });
      this.toolButtons.set(tool.id, btn);
      bar.append(btn);
    }
    bar.append(separator());

    this.colorButton = button("Cor");
    this.colorButton.dataset.action = "color";
    this.colorDot = document.createElement("span");
    this.colorDot.className = "tb-color-dot";
    this.colorButton.append(this.colorDot);
    this.colorButton.addEventListener("click", () => this.togglePopover("color"));
    this.colorAnchor = anchor(this.colorButton);
    bar.append(this.colorAnchor);

    this.sizeButton = button("Espessura do traço");
    this.sizeButton.dataset.action = "size";
    this.sizeDot = document.createElement("span");
    this.sizeDot.className = "tb-size-dot";
    this.sizeLetter = document.createElement("span");
    this.sizeLetter.className = "tb-size-letter";
    this.sizeLetter.textContent = "A";
    this.sizeButton.append(this.sizeDot, this.sizeLetter);
    this.sizeButton.addEventListener("click", () => this.togglePopover("size"));
    this.sizeAnchor = anchor(this.sizeButton);
    bar.append(this.sizeAnchor);
    bar.append(separator());

    this.undoButton = this.action("Desfazer (Ctrl+Z)", "undo", 16, callbacks.onUndo);
    this.redoButton = this.action("Refazer (Ctrl+Shift+Z)", "redo", 16, callbacks.onRedo);
    bar.append(this.undoButton, this.redoButton, separator());

    const save = this.action("Salvar PNG (Ctrl+S)", "download", 16, callbacks.onSave);
    save.dataset.action = "save";
    const copy = this.action("Copiar (Enter)", "copy", 15, callbacks.onCopy, "tb-btn--primary");
    copy.dataset.action = "copy";
    const label = document.createElement("span");
    label.textContent = "Copiar";
    copy.append(label);
    const cancel = this.action("Cancelar (Esc)", "cross", 16, callbacks.onCancel, "tb-btn--danger");
    cancel.dataset.action = "cancel";
    bar.append(save, copy, cancel);

    this.colorPopover = this.buildColorPopover();
    this.sizePopover = this.buildSizePopover();
    this.el = bar;
  }

  action(title, iconName, size, onClick, className) {
    const btn = button(title, className);
    btn.dataset.action = iconName;
    btn.append(icon(iconName, size));
    btn.addEventListener("click", () => onClick());
    return btn;
  }

  buildColorPopover() {
    const grid = el("div", "tb-swatches");
    this.swatches = PALETTE.map((color) => {
      const swatch = document.createElement("button");
      swatch.type = "button";
      swatch.className = "tb-swatch";
      swatch.dataset.color = color;
      swatch.title = color;
      swatch.style.background = color;
      const check = icon("check", 11);
      check.style.color = DARK_CHECK.has(color) ? "#000" : "#fff";
      swatch.append(check);
      swatch.addEventListener("click", () => {
        this.setPopover(null);
        this.callbacks.onColorChange(color);
      });
      grid.append(swatch);
      return swatch;
    });
    return el("div", "tb-popover tb-popover--color", grid);
  }

  buildSizePopover() {
    const pop = el("div", "tb-popover tb-popover--size");
    const row = el("div", "tb-slider-row");
    this.sizeSlider = createSlider(STROKE_RANGE, (value) => {
      if (this.props.tool === "text") this.callbacks.onFontSizeChange(value);
      else this.callbacks.onStrokeWidthChange(value);
    });
    // The slider keeps its own press: it may take the focus.
    for (const type of ["pointerdown", "mousedown"]) {
      this.sizeSlider.input.addEventListener(type, (event) => event.stopPropagation());
    }
    row.append(...this.sizeSlider.elements);
    pop.append(row);
    return pop;
  }

  togglePopover(name) {
    this.setPopover(this.popover === name ? null : name);
  }

  setPopover(name) {
    this.popover = name;
    this.colorPopover.remove();
    this.sizePopover.remove();
    if (name === "color") this.colorAnchor.append(this.colorPopover);
    if (name === "size") this.sizeAnchor.append(this.sizePopover);
    if (this.props) this.update(this.props);
  }

  // props: placement {left, top} or null when hidden, tool, color,
  // strokeWidth, fontSize, canUndo, canRedo.
  update(props) {
    this.props = props;
    const { placement, tool, color, strokeWidth, fontSize, canUndo, canRedo } = props;
    this.el.hidden = !placement;
    if (!placement) return;
    this.el.style.left = `${placement.left}px`;
    this.el.style.top = `${placement.top}px`;
    this.el.dataset.popovers = popoverDirection(placement.top);

    for (const [id, btn] of this.toolButtons) btn.classList.toggle("tb-btn--active", id === tool);
    this.colorDot.style.background = color;
    for (const swatch of this.swatches) swatch.classList.toggle("tb-swatch--current", swatch.dataset.color === color);

    const text = tool === "text";
    this.sizeButton.title = text ? "Tamanho da fonte" : "Espessura do traço";
    this.sizeButton.setAttribute("aria-label", this.sizeButton.title);
    this.sizeDot.hidden = text;
    this.sizeLetter.hidden = !text;
    const dot = `${strokeWidth + 4}px`;
    this.sizeDot.style.width = dot;
    this.sizeDot.style.height = dot;
    this.sizeSlider.set(text ? FONT_RANGE : STROKE_RANGE, text ? fontSize : strokeWidth);

    this.undoButton.disabled = !canUndo;
    this.redoButton.disabled = !canRedo;
  }
}

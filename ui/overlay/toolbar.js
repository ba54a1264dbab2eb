// The floating toolbar shown beside a fixed selection: tools, colour and
// size popovers, undo/redo and the save/copy/cancel actions.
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
  const el = document.createElement("button");
  el.type = "button";
  el.className = `tb-btn ${className}`.trim();
  el.title = title;
  el.setAttribute("aria-label", title);
  return el;
}

function separator() {
  const el = document.createElement("div");
  el.className = "tb-sep";
  return el;
}

// A button with a popover anchored to it.
function anchor(btn) {
  const el = document.createElement("div");
  el.className = "tb-anchor";
  el.append(btn);
  return el;
}

export class Toolbar {
  constructor(callbacks) {
    this.callbacks = callbacks;
    this.popover = null; // "color" | "size" | null
    this.props = null;

    const el = document.createElement("div");
    el.className = "toolbar";
    // Presses never reach the page and never take the focus (an open text
    // editor keeps it); the size slider stops its press before this.
    for (const type of ["pointerdown", "mousedown"]) {
      el.addEventListener(type, (event) => {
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
      el.append(btn);
    }
    el.append(separator());

    this.colorButton = button("Cor");
    this.colorButton.dataset.action = "color";
    this.colorDot = document.createElement("span");
    this.colorDot.className = "tb-color-dot";
    this.colorButton.append(this.colorDot);
    this.colorButton.addEventListener("click", () => this.togglePopover("color"));
    this.colorAnchor = anchor(this.colorButton);
    el.append(this.colorAnchor);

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
    el.append(this.sizeAnchor);
    el.append(separator());

    this.undoButton = this.action("Desfazer (Ctrl+Z)", "undo", 16, callbacks.onUndo);
    this.redoButton = this.action("Refazer (Ctrl+Shift+Z)", "redo", 16, callbacks.onRedo);
    el.append(this.undoButton, this.redoButton, separator());

    const save = this.action("Salvar PNG (Ctrl+S)", "download", 16, callbacks.onSave);
    save.dataset.action = "save";
    const copy = this.action("Copiar (Enter)", "copy", 15, callbacks.onCopy, "tb-btn--primary");
    copy.dataset.action = "copy";
    const label = document.createElement("span");
    label.textContent = "Copiar";
    copy.append(label);
    const cancel = this.action("Cancelar (Esc)", "cross", 16, callbacks.onCancel, "tb-btn--danger");
    cancel.dataset.action = "cancel";
    el.append(save, copy, cancel);

    this.colorPopover = this.buildColorPopover();
    this.sizePopover = this.buildSizePopover();
    this.el = el;
  }

  action(title, iconName, size, onClick, className) {
    const btn = button(title, className);
    btn.dataset.action = iconName;
    btn.append(icon(iconName, size));
    btn.addEventListener("click", () => onClick());
    return btn;
  }

  buildColorPopover() {
    const pop = document.createElement("div");
    pop.className = "tb-popover tb-popover--color";
    const grid = document.createElement("div");
    grid.className = "tb-swatches";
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
    pop.append(grid);
    return pop;
  }

  buildSizePopover() {
    const pop = document.createElement("div");
    pop.className = "tb-popover tb-popover--size";
    const row = document.createElement("div");
    row.className = "tb-slider-row";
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

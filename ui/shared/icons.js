// Line icons on a 24-unit grid, stroked in the current text colour.
import { SVG_NS } from "./dom.js";

const PATHS = {
  pointer: ["M5 3 L19 11 L12.5 12.5 L9.5 19 Z"],
  "arrow-up-right": ["M7 17 L17 7", "M8 7 H17 V16"],
  square: ["M6 4h12a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z"],
  circle: ["M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18z"],
  pencil: ["M17 3l4 4L8 20H4v-4z", "M14 6l4 4"],
  letter: ["M5 5h14", "M12 5v14", "M9 19h6"],
  drops: ["M8 4s-4 5-4 8a4 4 0 0 0 8 0c0-3-4-8-4-8z", "M17 10s-3 3.5-3 5.5a3 3 0 0 0 6 0c0-2-3-5.5-3-5.5z"],
  undo: ["M9 14L4 9l5-5", "M4 9h10.5a5.5 5.5 0 0 1 0 11H11"],
  redo: ["M15 14l5-5-5-5", "M20 9H9.5a5.5 5.5 0 0 0 0 11H13"],
  download: ["M12 3v12", "M7 10l5 5 5-5", "M5 21h14"],
  copy: ["M11 9h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2h-8a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2z", "M5 15H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v1"],
  cross: ["M6 6l12 12", "M18 6L6 18"],
  check: ["M5 12.5l4.5 4.5L19 7.5"],
  gear: [
    "M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6z",
    "M12 5.5a6.5 6.5 0 1 0 0 13a6.5 6.5 0 1 0 0-13z",
    "M12 2v3.5", "M12 18.5V22", "M2 12h3.5", "M18.5 12H22",
    "M4.9 4.9l2.5 2.5", "M16.6 16.6l2.5 2.5", "M4.9 19.1l2.5-2.5", "M16.6 7.4l2.5-2.5",
  ],
  "arrow-left": ["M19 12H5", "M12 19l-7-7 7-7"],
  minus: ["M5 12h14"],
  camera: [
    "M3 8a2 2 0 0 1 2-2h2.5l2-3h5l2 3H19a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z",
    "M12 9.5a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7z",
  ],
  keyboard: ["M4 6h16a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1z", "M7 10h.01", "M11 10h.01", "M15 10h.01", "M8 14h8"],
  "pointer-click": ["M10 10l10 4-4.5 1.5L14 20z", "M7 2.5v3", "M2.5 7h3", "M3.8 3.8l2 2", "M11 4l-1.8 1.8"],
};


export function icon(name, size) {
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("width", String(size));
  svg.setAttribute("height", String(size));
  svg.setAttribute("fill", "none");
  svg.setAttribute("stroke", "currentColor");
  svg.setAttribute("stroke-width", "2");
  svg.setAttribute("stroke-linecap", "round");
  svg.setAttribute("stroke-linejoin", "round");
  svg.setAttribute("aria-hidden", "true");
  for (const d of PATHS[name]) {
    const path = document.createElementNS(SVG_NS, "path");
    path.setAttribute("d", d);
    svg.append(path);
  }
  return svg;
}

// Shared start/update/finish of the kinds dragged out as a box
// (rectangle, ellipse, pixelated area): signed w and h from the press point.

export function boxStart(kind, px, py, extra) {
  return { kind, x: px, y: py, w: 0, h: 0, ...extra };
}

export function boxUpdate(record, px, py) {
  return { ...record, w: px - record.x, h: py - record.y };
}

// A box survives unless it is under 3 px in both directions.
export function boxFinish({ w, h }) {
  return !(Math.abs(w) < 3 && Math.abs(h) < 3);
}

// Tool preferences shared by every overlay through the page's local storage.
// No DOM access: the storage object is passed in.

export const PALETTE = ["#FF8D48", "#FF453A", "#FFD60A", "#30D158", "#0A84FF", "#BF5AF2", "#FFFFFF", "#2D1405"];
export const STROKE_RANGE = { min: 1, max: 12, default: 4 };
export const FONT_RANGE = { min: 12, max: 64, default: 24 };

const KEYS = { color: "quorvelle:color", strokeWidth: "quorvelle:strokeWidth", fontSize: "quorvelle:fontSize" };

export function readColor(stored) {
  return PALETTE.includes(stored) ? stored : PALETTE[0];
}

// The range test comes before rounding: 12.4 is out of 1–12, 11.6 reads as 12.
export function readSize(stored, range) {
  const n = Number(stored ?? 0);
  if (Number.isFinite(n) && n >= range.min && n <= range.max) return Math.floor(n + 0.5);
  return range.default;
}

export function loadPreferences(storage) {
  const get = (key) => {
    try { return storage.getItem(key); } catch { return null; }
  };
  return {
    color: readColor(get(KEYS.color)),
    strokeWidth: readSize(get(KEYS.strokeWidth), STROKE_RANGE),
    fontSize: readSize(get(KEYS.fontSize), FONT_RANGE),
  };
}

export function savePreferences(storage, { color, strokeWidth, fontSize }) {
  try {
    storage.setItem(KEYS.color, color);
    storage.setItem(KEYS.strokeWidth, String(strokeWidth));
    storage.setItem(KEYS.fontSize, String(fontSize));
  } catch {
    // A full or unavailable store keeps the values for this page only.
  }
}

// Shortcut recording and display for the main window. No DOM access.
import { shortcutLetter } from "../shared/key-letter.js";

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta"]);
const ARROWS = { ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right" };

function keyPart(key, code) {
  if (key === "PrintScreen") return "PrintScreen";
  if (/^F\d{1,2}$/.test(key)) return key;
  if (key === " ") return "Space";
  if (ARROWS[key]) return ARROWS[key];
  if (/^[0-9]$/.test(key)) return key;
  return shortcutLetter({ key, code });
}

// The accelerator string for a key press, or null when the press does not
// make a shortcut (a modifier alone, an unmapped key, a plain key without
// modifiers). The key is the character the layout produced: Shift+1 is "!",
// and the key labelled A on AZERTY is A; only a non-Latin letter is taken
// as the letter of its physical key.
export function acceleratorFromKey({ key, code, ctrlKey, altKey, shiftKey, metaKey }) {
  if (MODIFIER_KEYS.has(key)) return null;
  const part = keyPart(key, code);
  if (!part) return null;
  const modifiers = [];
  if (ctrlKey) modifiers.push("Ctrl");
  if (altKey) modifiers.push("Alt");
  if (shiftKey) modifiers.push("Shift");
  if (metaKey) modifiers.push("Super");
  const standsAlone = part === "PrintScreen" || /^F\d{1,2}$/.test(part);
  if (modifiers.length === 0 && !standsAlone) return null;
  return [...modifiers, part].join("+");
}

const CAPS = { CommandOrControl: "Ctrl", Command: "⌘", Super: "Win", PrintScreen: "PrtScn" };

export function keyCaps(accelerator) {
  if (!accelerator) return [];
  return accelerator.split("+").map((part) => CAPS[part] ?? part);
}

export function launchRowTitle(platform) {
  return platform === "linux" ? "Iniciar com o sistema" : "Iniciar com o Windows";
}

// The launch switches send both values; the page's copy takes them at once.
export function launchAfterToggle(settings, which) {
  if (which === "launchAtLogin") {
    return { launchAtLogin: !settings.launchAtLogin, startHidden: settings.startHidden };
  }
  return { launchAtLogin: true, startHidden: !settings.startHidden };
}

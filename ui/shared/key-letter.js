// The Latin letter a key press stands for in a keyboard shortcut. No DOM access.
//
// The letter is the one the layout types, so Ctrl+Z is the key labelled Z on
// QWERTY, QWERTZ and AZERTY alike. On a layout whose letters are not Latin
// (Cyrillic, Greek, Hebrew, Arabic...) no key types a Latin letter, and the
// physical key stands in for it, as the QWERTY position of that key.
const NON_LATIN_LETTER = /^(?!\p{Script=Latin})\p{L}$/u;

// The letter in upper case ("A" to "Z"), or null when the press is no letter.
export function shortcutLetter({ key, code }) {
  if (/^[A-Z]$/.test(key?.toUpperCase())) return key.toUpperCase();
  if (NON_LATIN_LETTER.test(key)) return /^Key([A-Z])$/.exec(code ?? "")?.[1] ?? null;
  return null;
}

/*
 * Looks up physical key names in a table fixed at compile time and derives X keycodes from what it
 * finds. The path runs one way: a name gives an optional input event code, and only a code that is
 * present and small enough gives a keycode. Both lookups read the same constant table, so they
 * cannot disagree about a key, and with no mutable state they need no set-up and no locking. An
 * absent result is the only failure signal.
 */
#include "platform/linux/x11_key_codes.hpp"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

namespace quorvelle::linux_host {
namespace {

// The entry keeps a view of the name, not a copy, so the name must outlive the table; the string
// literals used below do. Telling key from no_code at each entry keeps a known key without a code
// apart from a name that is missing altogether.
constexpr KeyCodeEntry key(std::string_view name, std::uint16_t code) { return {name, code}; }
// A key the kernel reports under no input event code of its own.
constexpr KeyCodeEntry no_code(std::string_view name) { return {name, std::nullopt}; }

// The codes follow the kernel's USB HID keyboard and consumer-page mapping, which
// is how the named physical keys reach the X server.
constexpr std::array kKeys{
    // Writing system keys
    key("Backquote", KEY_GRAVE), key("Backslash", KEY_BACKSLASH),
    key("BracketLeft", KEY_LEFTBRACE), key("BracketRight", KEY_RIGHTBRACE),
    key("Comma", KEY_COMMA), key("Digit0", KEY_0), key("Digit1", KEY_1), key("Digit2", KEY_2),
    key("Digit3", KEY_3), key("Digit4", KEY_4), key("Digit5", KEY_5), key("Digit6", KEY_6),
    key("Digit7", KEY_7), key("Digit8", KEY_8), key("Digit9", KEY_9), key("Equal", KEY_EQUAL),
    key("IntlBackslash", KEY_102ND), key("IntlRo", KEY_RO), key("IntlYen", KEY_YEN),
    key("KeyA", KEY_A), key("KeyB", KEY_B), key("KeyC", KEY_C), key("KeyD", KEY_D),
    key("KeyE", KEY_E), key("KeyF", KEY_F), key("KeyG", KEY_G), key("KeyH", KEY_H),
    key("KeyI", KEY_I), key("KeyJ", KEY_J), key("KeyK", KEY_K), key("KeyL", KEY_L),
    key("KeyM", KEY_M), key("KeyN", KEY_N), key("KeyO", KEY_O), key("KeyP", KEY_P),
    key("KeyQ", KEY_Q), key("KeyR", KEY_R), key("KeyS", KEY_S), key("KeyT", KEY_T),
    key("KeyU", KEY_U), key("KeyV", KEY_V), key("KeyW", KEY_W), key("KeyX", KEY_X),
    key("KeyY", KEY_Y), key("KeyZ", KEY_Z), key("Minus", KEY_MINUS), key("Period", KEY_DOT),
    key("Quote", KEY_APOSTROPHE), key("Semicolon", KEY_SEMICOLON), key("Slash", KEY_SLASH),
    // Functional keys of the alphanumeric section
    key("AltLeft", KEY_LEFTALT), key("AltRight", KEY_RIGHTALT), key("Backspace", KEY_BACKSPACE),
    key("CapsLock", KEY_CAPSLOCK), key("ContextMenu", KEY_COMPOSE),
    key("ControlLeft", KEY_LEFTCTRL), key("ControlRight", KEY_RIGHTCTRL), key("Enter", KEY_ENTER),
    key("MetaLeft", KEY_LEFTMETA), key("MetaRight", KEY_RIGHTMETA),
    key("ShiftLeft", KEY_LEFTSHIFT), key("ShiftRight", KEY_RIGHTSHIFT), key("Space", KEY_SPACE),
    key("Tab", KEY_TAB), key("Convert", KEY_HENKAN), key("KanaMode", KEY_KATAKANAHIRAGANA),
    key("Lang1", KEY_HANGEUL), key("Lang2", KEY_HANJA), key("Lang3", KEY_KATAKANA),
    key("Lang4", KEY_HIRAGANA), key("Lang5", KEY_ZENKAKUHANKAKU), key("NonConvert", KEY_MUHENKAN),
    // Control pad and arrows
    key("Delete", KEY_DELETE), key("End", KEY_END), key("Help", KEY_HELP), key("Home", KEY_HOME),
    key("Insert", KEY_INSERT), key("PageDown", KEY_PAGEDOWN), key("PageUp", KEY_PAGEUP),
    key("ArrowDown", KEY_DOWN), key("ArrowLeft", KEY_LEFT), key("ArrowRight", KEY_RIGHT),
    key("ArrowUp", KEY_UP),
    // Numeric keypad
    key("NumLock", KEY_NUMLOCK), key("Numpad0", KEY_KP0), key("Numpad1", KEY_KP1),
    key("Numpad2", KEY_KP2), key("Numpad3", KEY_KP3), key("Numpad4", KEY_KP4),
    key("Numpad5", KEY_KP5), key("Numpad6", KEY_KP6), key("Numpad7", KEY_KP7),
    key("Numpad8", KEY_KP8), key("Numpad9", KEY_KP9), key("NumpadAdd", KEY_KPPLUS),
    no_code("NumpadBackspace"), no_code("NumpadClear"), no_code("NumpadClearEntry"),
    key("NumpadComma", KEY_KPCOMMA), key("NumpadDecimal", KEY_KPDOT),
    key("NumpadDivide", KEY_KPSLASH), key("NumpadEnter", KEY_KPENTER),
    key("NumpadEqual", KEY_KPEQUAL), key("NumpadHash", KEY_NUMERIC_POUND),
    no_code("NumpadMemoryAdd"), no_code("NumpadMemoryClear"), no_code("NumpadMemoryRecall"),
    no_code("NumpadMemoryStore"), no_code("NumpadMemorySubtract"),
    key("NumpadMultiply", KEY_KPASTERISK), key("NumpadParenLeft", KEY_KPLEFTPAREN),
    key("NumpadParenRight", KEY_KPRIGHTPAREN), key("NumpadStar", KEY_NUMERIC_STAR),
    key("NumpadSubtract", KEY_KPMINUS),
    // Function section
    key("Escape", KEY_ESC), key("Fn", KEY_FN), no_code("FnLock"), key("PrintScreen", KEY_SYSRQ),
    key("ScrollLock", KEY_SCROLLLOCK), key("Pause", KEY_PAUSE),
    // Media and system keys
    key("BrowserBack", KEY_BACK), key("BrowserFavorites", KEY_BOOKMARKS),
    key("BrowserForward", KEY_FORWARD), key("BrowserHome", KEY_HOMEPAGE),
    key("BrowserRefresh", KEY_REFRESH), key("BrowserSearch", KEY_SEARCH),
    key("BrowserStop", KEY_STOP), key("Eject", KEY_EJECTCD), key("LaunchApp1", KEY_FILE),
    key("LaunchApp2", KEY_CALC), key("LaunchMail", KEY_MAIL),
    key("MediaPlayPause", KEY_PLAYPAUSE), key("MediaSelect", KEY_CONFIG),
    key("MediaStop", KEY_STOPCD), key("MediaTrackNext", KEY_NEXTSONG),
    key("MediaTrackPrevious", KEY_PREVIOUSSONG), key("Power", KEY_POWER), key("Sleep", KEY_SLEEP),
    key("AudioVolumeDown", KEY_VOLUMEDOWN), key("AudioVolumeMute", KEY_MUTE),
    key("AudioVolumeUp", KEY_VOLUMEUP), key("WakeUp", KEY_WAKEUP),
    // Legacy, non-standard and special keys
    no_code("Hyper"), no_code("Super"), no_code("Turbo"), key("Abort", KEY_CANCEL),
    no_code("Resume"), key("Suspend", KEY_SUSPEND), key("Again", KEY_AGAIN), key("Copy", KEY_COPY),
    key("Cut", KEY_CUT), key("Find", KEY_FIND), key("Open", KEY_OPEN), key("Paste", KEY_PASTE),
    key("Props", KEY_PROPS), key("Select", KEY_FRONT), key("Undo", KEY_UNDO),
    key("Hiragana", KEY_HIRAGANA), key("Katakana", KEY_KATAKANA), no_code("Unidentified"),
    // F keys
    key("F1", KEY_F1), key("F2", KEY_F2), key("F3", KEY_F3), key("F4", KEY_F4), key("F5", KEY_F5),
    key("F6", KEY_F6), key("F7", KEY_F7), key("F8", KEY_F8), key("F9", KEY_F9),
    key("F10", KEY_F10), key("F11", KEY_F11), key("F12", KEY_F12), key("F13", KEY_F13),
    key("F14", KEY_F14), key("F15", KEY_F15), key("F16", KEY_F16), key("F17", KEY_F17),
    key("F18", KEY_F18), key("F19", KEY_F19), key("F20", KEY_F20), key("F21", KEY_F21),
    key("F22", KEY_F22), key("F23", KEY_F23), key("F24", KEY_F24), no_code("F25"),
    no_code("F26"), no_code("F27"), no_code("F28"), no_code("F29"), no_code("F30"),
    no_code("F31"), no_code("F32"), no_code("F33"), no_code("F34"), no_code("F35"),
    // Further system keys
    key("BrightnessDown", KEY_BRIGHTNESSDOWN), key("BrightnessUp", KEY_BRIGHTNESSUP),
    key("DisplayToggleIntExt", KEY_SWITCHVIDEOMODE),
    key("KeyboardLayoutSelect", KEY_KBD_LAYOUT_NEXT), key("LaunchAssistant", KEY_ASSISTANT),
    key("LaunchControlPanel", KEY_CONTROLPANEL), key("LaunchScreenSaver", KEY_SCREENSAVER),
    key("MailForward", KEY_FORWARDMAIL), key("MailReply", KEY_REPLY), key("MailSend", KEY_SEND),
    key("MediaFastForward", KEY_FASTFORWARD), key("MediaPause", KEY_PAUSECD),
    key("MediaPlay", KEY_PLAYCD), key("MediaRecord", KEY_RECORD), key("MediaRewind", KEY_REWIND),
    key("MicrophoneMuteToggle", KEY_MICMUTE),
    key("PrivacyScreenToggle", KEY_PRIVACY_SCREEN_TOGGLE), key("SelectTask", KEY_APPSELECT),
    key("ShowAllWindows", KEY_SCALE), key("ZoomToggle", KEY_ZOOM),
};

// The X server numbers every key as its input event code plus 8.
constexpr int kXKeycodeOffset = 8;
// X keycodes travel in a single byte, which leaves 247 as the highest input event code that still
// fits: 247 + 8 = 255.
constexpr int kLargestXKeycode = 255;

}  // namespace

// The span points into the constant array, so it stays valid for the whole run. Names are unique
// but codes are not: Lang4 and Hiragana both carry KEY_HIRAGANA, and Lang3 and Katakana both carry
// KEY_KATAKANA. Searching the table backwards, from code to name, therefore has no single answer
// for those keys.
std::span<const KeyCodeEntry> key_code_table() { return kKeys; }

// The result is empty in two cases that look alike to the caller: a name outside the table, and a
// listed name such as F25 that has no code. A caller that must tell them apart has to search
// key_code_table() itself.
std::optional<std::uint16_t> evdev_code_for_key(std::string_view name) {
    // A linear search comparing whole names, case included: "KeyA" is found, "keya" and "A" are
    // not. The table's order thus carries no meaning, and entries may be added anywhere.
    auto found = std::ranges::find(kKeys, name, &KeyCodeEntry::name);
    if (found == kKeys.end()) return std::nullopt;
    // Copies the entry's optional as it is, so an entry made by no_code comes out empty here too.
    return found->evdev_code;
}

// For example, KeyA has KEY_A, which is 30, and becomes keycode 38; Escape has code 1 and becomes
// 9. MicrophoneMuteToggle has code 248, which would need 256, so it yields nothing although
// evdev_code_for_key does return its code.
std::optional<std::uint8_t> x_keycode_for_key(std::string_view name) {
    auto code = evdev_code_for_key(name);
    // The emptiness test must come first, since the code is read right after it. The sum is
    // computed as int, so it cannot wrap before the comparison. No lower check is needed: the code
    // is unsigned, so the sum is at least 8.
    if (!code || *code + kXKeycodeOffset > kLargestXKeycode) return std::nullopt;
    // The narrowing loses nothing only because of the range check above; without it 256 would turn
    // into 0 and larger sums into the keycodes of unrelated keys.
    return static_cast<std::uint8_t>(*code + kXKeycodeOffset);
}

}  // namespace quorvelle::linux_host

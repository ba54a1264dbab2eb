/*
 * Checks key names against a fixed table of canonical names, then against a short list of aliases.
 * A lookup gives back the table's own text and not the caller's, so results stay valid for the
 * whole run. Both tables are constant, so lookups share no changing state and need no lock.
 */
#include "host/key_names.hpp"

#include <algorithm>
#include <array>

namespace quorvelle {
namespace {

// The physical key codes of the W3C UI Events "code" values, with F13 to F35
// and a few more system keys.
constexpr std::array<std::string_view, 215> kKeyNames{
    "Backquote", "Backslash", "BracketLeft", "BracketRight", "Comma",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
    "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Equal", "IntlBackslash", "IntlRo", "IntlYen", "KeyA",
    "KeyB", "KeyC", "KeyD", "KeyE", "KeyF",
    "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK",
    "KeyL", "KeyM", "KeyN", "KeyO", "KeyP",
    "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU",
    "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ",
    "Minus", "Period", "Quote", "Semicolon", "Slash",
    "AltLeft", "AltRight", "Backspace", "CapsLock", "ContextMenu",
    "ControlLeft", "ControlRight", "Enter", "MetaLeft", "MetaRight",
    "ShiftLeft", "ShiftRight", "Space", "Tab", "Convert",
    "KanaMode", "Lang1", "Lang2", "Lang3", "Lang4",
    "Lang5", "NonConvert", "Delete", "End", "Help",
    "Home", "Insert", "PageDown", "PageUp", "ArrowDown",
    "ArrowLeft", "ArrowRight", "ArrowUp", "NumLock", "Numpad0",
    "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5",
    "Numpad6", "Numpad7", "Numpad8", "Numpad9", "NumpadAdd",
    "NumpadBackspace", "NumpadClear", "NumpadClearEntry", "NumpadComma", "NumpadDecimal",
    "NumpadDivide", "NumpadEnter", "NumpadEqual", "NumpadHash", "NumpadMemoryAdd",
    "NumpadMemoryClear", "NumpadMemoryRecall", "NumpadMemoryStore", "NumpadMemorySubtract", "NumpadMultiply",
    "NumpadParenLeft", "NumpadParenRight", "NumpadStar", "NumpadSubtract", "Escape",
    "Fn", "FnLock", "PrintScreen", "ScrollLock", "Pause",
    "BrowserBack", "BrowserFavorites", "BrowserForward", "BrowserHome", "BrowserRefresh",
    "BrowserSearch", "BrowserStop", "Eject", "LaunchApp1", "LaunchApp2",
    "LaunchMail", "MediaPlayPause", "MediaSelect", "MediaStop", "MediaTrackNext",
    "MediaTrackPrevious", "Power", "Sleep", "AudioVolumeDown", "AudioVolumeMute",
    "AudioVolumeUp", "WakeUp", "Hyper", "Super", "Turbo",
    "Abort", "Resume", "Suspend", "Again", "Copy",
    "Cut", "Find", "Open", "Paste", "Props",
    "Select", "Undo", "Hiragana", "Katakana", "Unidentified",
    "F1", "F2", "F3", "F4", "F5",
    "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "F13", "F14", "F15",
    "F16", "F17", "F18", "F19", "F20",
    "F21", "F22", "F23", "F24", "F25",
    "F26", "F27", "F28", "F29", "F30",
    "F31", "F32", "F33", "F34", "F35",
    "BrightnessDown", "BrightnessUp", "DisplayToggleIntExt", "KeyboardLayoutSelect", "LaunchAssistant",
    "LaunchControlPanel", "LaunchScreenSaver", "MailForward", "MailReply", "MailSend",
    "MediaFastForward", "MediaPause", "MediaPlay", "MediaRecord", "MediaRewind",
    "MicrophoneMuteToggle", "PrivacyScreenToggle", "SelectTask", "ShowAllWindows", "ZoomToggle",
};

// Maps one accepted spelling to the canonical name returned in its place.
struct Alias {
    std::string_view alias;
    std::string_view name;
};

// Each target here must also be spelled exactly as in kKeyNames, because a match returns it
// without a second lookup. The aliases themselves are absent from that table, so key_names() does
// not list them.
constexpr std::array<Alias, 3> kAliases{{
    {"VolumeDown", "AudioVolumeDown"},
    {"VolumeMute", "AudioVolumeMute"},
    {"VolumeUp", "AudioVolumeUp"},
}};

}  // namespace

// Tries the canonical names first and the aliases second. "KeyA" is found in the first table and
// comes back as "KeyA"; "VolumeMute" is missing there, matches an alias and comes back as
// "AudioVolumeMute"; "keya" matches neither and gives nothing.
std::optional<std::string_view> canonical_key_name(std::string_view name) {
    const auto found = std::find(kKeyNames.begin(), kKeyNames.end(), name);
    // Returns the table's element rather than the parameter, which may view a temporary string of
    // the caller's.
    if (found != kKeyNames.end()) return *found;
    for (const Alias& alias : kAliases) {
        if (alias.alias == name) return alias.name;
    }
    return std::nullopt;
}

// The span covers the whole array, so the array's declared size must match the number of names.
// Adding a name without raising the size does not compile, and a size set too high would append
// empty names to this list.
std::span<const std::string_view> key_names() { return kKeyNames; }

}  // namespace quorvelle

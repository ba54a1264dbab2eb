/*
 * Translates a key name into a virtual-key code in two stages: regular families (letters, digits,
 * numpad digits, function keys) are computed from the name's last characters, and the remaining
 * names are looked up in a constant table. Matching is exact and case-sensitive, and the function
 * keeps no state, so any thread may call it.
 */
#include "platform/windows/virtual_keys.hpp"

#include <windows.h>

#include <utility>

namespace quorvelle::windows_host {

std::optional<std::uint32_t> virtual_key_for(std::string_view code) {
    // Virtual keys for letters and digits equal their ASCII codes, so "KeyA" gives 0x41 and
    // "Digit7" gives 0x37. The range check keeps out names such as "Keya".
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<std::uint32_t>(code[3]);
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<std::uint32_t>(code[5]);
    // The numpad digits are consecutive from VK_NUMPAD0 (0x60): "Numpad7" gives 0x67. Longer names
    // such as "NumpadAdd" fall through to the table.
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return static_cast<std::uint32_t>(VK_NUMPAD0 + (code[6] - '0'));
    // Two or three characters starting with F are settled here and never reach the table, so "Fn"
    // ends at its first non-digit.
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int number = 0;
        for (const char c : code.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
        // "F12" gives 0x70 + 12 - 1 = 0x7B. The test on the first digit refuses "F01", which would
        // otherwise pass as F1, and "F25" is out of range.
        if (code[1] != '0' && number >= 1 && number <= 24)
            return static_cast<std::uint32_t>(VK_F1 + number - 1);
        return std::nullopt;
    }
    // Different names may share a key: Enter and NumpadEnter both give VK_RETURN, so the reverse
    // mapping is not unique. The VK_OEM_ entries are named by position on a US keyboard; other
    // layouts may assign those codes to other keys.
    static constexpr std::pair<std::string_view, std::uint32_t> kKeys[] = {
        {"PrintScreen", VK_SNAPSHOT}, {"Pause", VK_PAUSE}, {"ScrollLock", VK_SCROLL},
        {"Escape", VK_ESCAPE}, {"Tab", VK_TAB}, {"Enter", VK_RETURN}, {"Space", VK_SPACE},
        {"Backspace", VK_BACK}, {"CapsLock", VK_CAPITAL}, {"NumLock", VK_NUMLOCK},
        {"ContextMenu", VK_APPS}, {"Insert", VK_INSERT}, {"Delete", VK_DELETE}, {"Home", VK_HOME},
        {"End", VK_END}, {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"ArrowUp", VK_UP},
        {"ArrowDown", VK_DOWN}, {"ArrowLeft", VK_LEFT}, {"ArrowRight", VK_RIGHT}, {"Help", VK_HELP},
        {"Backquote", VK_OEM_3}, {"Minus", VK_OEM_MINUS}, {"Equal", VK_OEM_PLUS},
        {"BracketLeft", VK_OEM_4}, {"BracketRight", VK_OEM_6}, {"Backslash", VK_OEM_5},
        {"Semicolon", VK_OEM_1}, {"Quote", VK_OEM_7}, {"Comma", VK_OEM_COMMA},
        {"Period", VK_OEM_PERIOD}, {"Slash", VK_OEM_2}, {"IntlBackslash", VK_OEM_102},
        {"NumpadAdd", VK_ADD}, {"NumpadSubtract", VK_SUBTRACT}, {"NumpadMultiply", VK_MULTIPLY},
        {"NumpadDivide", VK_DIVIDE}, {"NumpadDecimal", VK_DECIMAL}, {"NumpadEnter", VK_RETURN},
        {"ShiftLeft", VK_LSHIFT}, {"ShiftRight", VK_RSHIFT}, {"ControlLeft", VK_LCONTROL},
        {"ControlRight", VK_RCONTROL}, {"AltLeft", VK_LMENU}, {"AltRight", VK_RMENU},
        {"MetaLeft", VK_LWIN}, {"MetaRight", VK_RWIN}, {"Convert", VK_CONVERT},
        {"NonConvert", VK_NONCONVERT}, {"KanaMode", VK_KANA}, {"Sleep", VK_SLEEP},
        {"BrowserBack", VK_BROWSER_BACK}, {"BrowserForward", VK_BROWSER_FORWARD},
        {"BrowserRefresh", VK_BROWSER_REFRESH}, {"BrowserStop", VK_BROWSER_STOP},
        {"BrowserSearch", VK_BROWSER_SEARCH}, {"BrowserFavorites", VK_BROWSER_FAVORITES},
        {"BrowserHome", VK_BROWSER_HOME}, {"AudioVolumeMute", VK_VOLUME_MUTE},
        {"AudioVolumeDown", VK_VOLUME_DOWN}, {"AudioVolumeUp", VK_VOLUME_UP},
        {"MediaTrackNext", VK_MEDIA_NEXT_TRACK}, {"MediaTrackPrevious", VK_MEDIA_PREV_TRACK},
        {"MediaStop", VK_MEDIA_STOP}, {"MediaPlayPause", VK_MEDIA_PLAY_PAUSE},
        {"LaunchMail", VK_LAUNCH_MAIL}, {"MediaSelect", VK_LAUNCH_MEDIA_SELECT},
        {"LaunchApp1", VK_LAUNCH_APP1}, {"LaunchApp2", VK_LAUNCH_APP2},
    };
    // A linear search is enough for a table this small, and the order of its entries does not
    // matter because each name occurs once.
    for (const auto& [name, key] : kKeys)
        if (name == code) return key;
    return std::nullopt;
}

}  // namespace quorvelle::windows_host

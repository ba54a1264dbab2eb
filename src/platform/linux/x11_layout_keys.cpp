#include "platform/linux/x11_layout_keys.hpp"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/linux/x11_key_codes.hpp"

namespace quorvelle::linux_host {
namespace {

// The letter of a key name KeyA to KeyZ, in lower case.
std::optional<char> letter_of(std::string_view name) {
    if (name.size() != 4 || !name.starts_with("Key") || name[3] < 'A' || name[3] > 'Z')
        return std::nullopt;
    return static_cast<char>(name[3] - 'A' + 'a');
}

// The key whose unshifted symbol in the current group is the letter.
std::optional<unsigned> keycode_typing(Display* display, char letter) {
    XkbDescPtr keyboard = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (keyboard == nullptr) return std::nullopt;
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    const KeySym lower = XK_a + (letter - 'a');
    const KeySym upper = XK_A + (letter - 'a');
    std::optional<unsigned> found;
    for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(keyboard, keycode);
        if (groups == 0) continue;
        // A key with fewer groups than the one in force wraps around, as XKB does
        // by default.
        const int group = state.group % groups;
        if (XkbKeyGroupWidth(keyboard, keycode, group) == 0) continue;
        const KeySym symbol = XkbKeySymEntry(keyboard, keycode, 0, group);
        if (symbol == lower || symbol == upper) {
            found = static_cast<unsigned>(keycode);
            break;
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

}  // namespace

std::optional<unsigned> layout_keycode_for_key(Display* display, std::string_view name) {
    if (const auto letter = letter_of(name))
        if (const auto keycode = keycode_typing(display, *letter)) return keycode;
    return x_keycode_for_key(name);
}

}  // namespace quorvelle::linux_host

// Where the shortcut keys lie in the keyboard layout in force. A letter key
// (KeyA to KeyZ) names the key that types that letter now, as a user reads a
// shortcut: with a German layout Ctrl+Z is the key labelled Z, which a US layout
// calls Y. A layout that types no such letter (Cyrillic, Greek...) and every
// other key name keep the physical key of that name.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string_view>

namespace quorvelle::linux_host {

// The X keycode for a shortcut key name in the display's current layout and
// layout group; nothing for a name without a keycode. Asks the server, so it
// sees a layout change as soon as the server made it.
std::optional<unsigned> layout_keycode_for_key(Display* display, std::string_view name);

}  // namespace quorvelle::linux_host

// The services that differ between an X11 and a Wayland session. On X11 the
// program reads the screen and grabs its shortcut directly; on Wayland the
// screen comes from the compositor's screen copy or the desktop portal (see
// wayland_screen.hpp), and no program may grab a key for
// itself: the shortcut is bound through the desktop portal's global shortcuts
// where the desktop offers them; elsewhere the user binds "quorvelle-print
// --capture" in the desktop's keyboard settings, which the main window tells
// them when no shortcut is in force.
#pragma once

#include <memory>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Whether GTK's display is a Wayland one. Main loop, after GTK is initialised.
bool wayland_session();

// Main loop, after GTK is initialised.
std::unique_ptr<ScreenService> make_screen_service();
std::unique_ptr<ShortcutService> make_shortcut_service();

}  // namespace quorvelle::linux_host

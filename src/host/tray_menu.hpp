// The tray icon's model: tooltip, the menu (capture, open, separator, quit) and
// the two handlers, which run on the event loop.
#pragma once

#include <string>

#include "host/application.hpp"

namespace quorvelle {

TrayIcon make_tray_icon(Application& app);

// "capture" starts a capture cycle, "open" shows the main window, "quit" ends
// the program; any other id does nothing.
void handle_tray_menu(Application& app, const std::string& item_id);

// A left click, on the button's release, shows the main window; every other
// icon event does nothing.
void handle_tray_icon(Application& app, const TrayIconEvent& event);

}  // namespace quorvelle

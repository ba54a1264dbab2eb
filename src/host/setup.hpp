// The setup step, run once on the event loop after the hidden main window exists.
#pragma once

#include <string>
#include <vector>

#include "host/application.hpp"

namespace quorvelle {

// Loads the settings, registers the capture shortcut, brings the login-start
// registration in line (unless the settings could not be read), builds the
// tray, pre-creates one overlay per monitor and shows the main window unless a
// login start asks to stay in the tray or the start asks for a capture
// ("--capture"), which it then starts.
// Fails only when the tray cannot be built.
Outcome run_setup(Application& app, const std::vector<std::string>& arguments);

}  // namespace quorvelle

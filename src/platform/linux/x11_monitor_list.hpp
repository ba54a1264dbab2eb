// The monitors of an X screen, as the RandR extension reports them.
#pragma once

#include "platform/services.hpp"

#include <X11/Xlib.h>

#include <vector>


namespace quorvelle::linux_host {

// The active monitors of the display's default screen, in the server's order,
// with their rects in physical pixels. A server without RandR monitors (or one
// that reports none) counts as a single monitor covering the whole screen.
Result<std::vector<MonitorRect>> list_monitors(Display* display);

}  // namespace quorvelle::linux_host

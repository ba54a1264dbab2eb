// A screenshot of the whole desktop through the desktop portal's Screenshot
// interface (org.freedesktop.portal.Screenshot), the way to read the screen in
// a Wayland session.
#pragma once

#include <chrono>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Asks the portal on the session bus for a non-interactive screenshot, waits
// for its answer (at most `timeout`), and reads the PNG file it names into
// blue, green, red, alpha pixels: one picture of the whole monitor layout.
// Blocks the calling thread, which must not be the main loop's (the answer
// arrives on a main context of this call's own). A Failure when there is no
// portal, the user or the desktop refuses, or the file cannot be read.
Result<CaptureBuffer> take_portal_screenshot(std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace quorvelle::linux_host

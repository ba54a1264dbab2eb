// Each output of a wlroots compositor (sway and the other wlroots desktops) at
// its own physical pixels, through the compositor's screen copy protocol
// (zwlr_screencopy_manager_v1). The desktop portal's Screenshot interface hands
// out one picture of the whole layout at the highest output scale instead, in
// which an output of a lower scale arrives enlarged and smoothed.
#pragma once

#include <chrono>
#include <vector>

#include "capture/layout_screenshot.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Copies the output showing each monitor, on a Wayland connection of this
// call's own, all outputs requested at once so they show the same moment.
// The rects are the monitors' layout places with the frames' physical sizes.
// Blocks the calling thread (at most about `timeout`); any thread may call it.
// A Failure when there is no Wayland display, the compositor offers no screen
// copy, a monitor has no output at its place, an output is turned (its frame
// would need turning too), or a frame fails or does not arrive in time.
Result<ScreenCapture> capture_outputs_with_screencopy(const std::vector<LayoutMonitor>& monitors,
                                                      std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace quorvelle::linux_host

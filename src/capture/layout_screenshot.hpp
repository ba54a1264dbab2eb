// Desktops that hand out one screenshot of the whole monitor layout (the
// Screenshot portal on Wayland) render it at one scale for every monitor: the
// highest monitor scale, so a monitor of a lower scale arrives enlarged. This
// splits such a screenshot into one capture per monitor at the monitor's own
// physical size, exact whenever the enlargement is a whole factor.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle {

// One monitor as the compositor lays it out.
struct LayoutMonitor {
    // Place and size in layout (logical) coordinates.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Size of its picture in physical pixels (its mode, turned as it is shown).
    std::uint32_t pixel_width = 0;
    std::uint32_t pixel_height = 0;
};

// `screenshot` covers the bounding box of `monitors` at one uniform scale (its
// width over the box's width), 4 bytes per pixel in any channel order. Each
// monitor's part is cut out and brought to pixel_width x pixel_height: copied
// when it already has that size, averaged over whole blocks when it is a whole
// factor larger (which undoes a pixel-repeating enlargement exactly), sampled
// at pixel centres otherwise. The rects are the monitors' layout places with
// their physical sizes. A Failure when there is no monitor, a monitor has no
// size, or the screenshot does not cover the layout at one scale.
Result<ScreenCapture> split_layout_screenshot(const CaptureBuffer& screenshot,
                                              const std::vector<LayoutMonitor>& monitors);

}  // namespace quorvelle

// What a compositor's shared-memory frame holds, brought to the program's
// pixel layout; and which output shows which monitor. No Wayland connection is
// needed here: the pieces of the screen copy client that can be checked alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "capture/layout_screenshot.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

// A frame as the compositor wrote it into shared memory.
struct ShmFrame {
    std::span<const std::uint8_t> bytes;
    std::uint32_t format = 0;  // a wl_shm format code
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;   // bytes from one row to the next
    bool y_inverted = false;    // bottom row first
};

// The frame as blue, green, red, alpha bytes, top row first, alpha opaque.
// Reads the 32-bit formats a compositor offers for screen copies (ARGB8888,
// XRGB8888, ABGR8888, XBGR8888); a Failure for any other format, or when the
// stride or the data are too short for the size.
Result<CaptureBuffer> frame_to_capture(const ShmFrame& frame);

// One output as the compositor announces it: its place in the layout.
struct OutputPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// For each monitor, the index of the output at the same place and size in the
// layout; nothing when some monitor has no such output.
std::optional<std::vector<std::size_t>> match_outputs(const std::vector<LayoutMonitor>& monitors,
                                                      const std::vector<OutputPlace>& outputs);

}  // namespace quorvelle::linux_host

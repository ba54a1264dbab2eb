// The tests' desktop pattern (8 x 8 blocks, the same formula as the end-to-end
// tests' support/desktop.py, which paints it on the root window).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/services.hpp"

namespace quorvelle::windows_host {

// Red, green, blue of the pattern at desktop pixel (x, y).
std::array<std::uint8_t, 3> pattern_rgb(std::int64_t x, std::int64_t y);

// "" when every pixel of the buffer (blue, green, red) is the pattern at its
// place on the desktop, the buffer's top-left corner being (left, top); else a
// description of the first pixel that differs. The alpha byte is not compared:
// what the system delivers there is its own business.
std::string first_pattern_mismatch(const CaptureBuffer& buffer, std::int32_t left, std::int32_t top);

}  // namespace quorvelle::windows_host

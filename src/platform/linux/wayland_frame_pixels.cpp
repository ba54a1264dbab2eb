/*
 * Converts a compositor's frame to tightly packed rows, and pairs monitors with outputs by exact
 * position and size. frame_to_capture checks the format and then the sizes before it reads a
 * pixel, so its copy loop needs no bounds checks. Both functions work from their arguments alone
 * and keep no state.
 */
#include "platform/linux/wayland_frame_pixels.hpp"

#include <algorithm>
#include <cstring>

namespace quorvelle::linux_host {
namespace {

// wl_shm format codes: the first two by number, the rest as DRM four-character codes.
constexpr std::uint32_t kArgb8888 = 0;
constexpr std::uint32_t kXrgb8888 = 1;
// The first character lands in the lowest byte: 'A', 'B', '2', '4' gives 0x34324241. Going through
// uint8_t stops a negative char from filling the upper bits.
constexpr std::uint32_t fourcc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}
constexpr std::uint32_t kAbgr8888 = fourcc('A', 'B', '2', '4');
constexpr std::uint32_t kXbgr8888 = fourcc('X', 'B', '2', '4');

}  // namespace

Result<CaptureBuffer> frame_to_capture(const ShmFrame& frame) {
    // In memory (little endian) the ?RGB formats are blue, green, red, alpha,
    // as the program keeps pixels; the ?BGR ones have red and blue swapped.
    bool swap_red_blue = false;
    if (frame.format == kAbgr8888 || frame.format == kXbgr8888) {
        swap_red_blue = true;
    } else if (frame.format != kArgb8888 && frame.format != kXrgb8888) {
        return Failure{"unsupported frame format " + std::to_string(frame.format)};
    }
    const std::size_t row_bytes = std::size_t{frame.width} * 4;
    // The last row may lack its padding: width 2, height 3 and stride 12 need 12 * 2 + 8 = 32
    // bytes, not 36. Zero height is ruled out first because height - 1 would wrap around.
    if (frame.width == 0 || frame.height == 0 || frame.stride < row_bytes ||
        frame.bytes.size() < std::size_t{frame.stride} * (frame.height - 1) + row_bytes) {
        return Failure{"frame data too short for its size"};
    }
    CaptureBuffer out;
    out.width = frame.width;
    out.height = frame.height;
    out.bytes = std::vector<std::uint8_t>(row_bytes * frame.height);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        // For an inverted frame of height 3, output row 0 reads source row 2.
        const std::uint32_t source_row = frame.y_inverted ? frame.height - 1 - y : y;
        const std::uint8_t* from = frame.bytes.data() + std::size_t{source_row} * frame.stride;
        std::uint8_t* to = out.bytes.data() + y * row_bytes;
        std::memcpy(to, from, row_bytes);
        for (std::size_t x = 0; x < row_bytes; x += 4) {
            if (swap_red_blue) std::swap(to[x], to[x + 2]);
            to[x + 3] = 255;  // X formats leave it undefined; the screen is opaque
        }
    }
    return out;
}

std::optional<std::vector<std::size_t>> match_outputs(const std::vector<LayoutMonitor>& monitors,
                                                      const std::vector<OutputPlace>& outputs) {
    std::vector<std::size_t> matched;
    for (const LayoutMonitor& monitor : monitors) {
        const auto same_place = [&monitor](const OutputPlace& output) {
            return output.x == monitor.x && output.y == monitor.y &&
                   output.width == static_cast<std::int64_t>(monitor.width) &&
                   output.height == static_cast<std::int64_t>(monitor.height);
        };
        // The first fitting output wins, so two monitors with the same place and size get the same
        // index. The result keeps the order of the monitors.
        const auto found = std::find_if(outputs.begin(), outputs.end(), same_place);
        if (found == outputs.end()) return std::nullopt;
        matched.push_back(static_cast<std::size_t>(found - outputs.begin()));
    }
    return matched;
}

}  // namespace quorvelle::linux_host

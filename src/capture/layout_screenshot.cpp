/*
 * Cuts one screenshot of a whole desktop into a capture per monitor, keeping no state between
 * calls. The scale comes from the width of the monitors' bounding box and is confirmed against its
 * height. Each monitor's place, taken relative to the box's corner, becomes a pixel region that is
 * resampled to the monitor's own size. The checks must precede that step, which divides by the
 * sizes and reads pixels without bounds checks.
 */
#include "capture/layout_screenshot.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace quorvelle {
namespace {

struct Box {
    std::int64_t left, top, right, bottom;
};

Box bounding_box(const std::vector<LayoutMonitor>& monitors) {
    // Starts inside out, so the first monitor sets all four edges. An empty list would leave it
    // that way, which is why the caller rejects one beforehand.
    Box box{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
            std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
    for (const LayoutMonitor& m : monitors) {
        box.left = std::min<std::int64_t>(box.left, m.x);
        box.top = std::min<std::int64_t>(box.top, m.y);
        // Widened before adding: int32 plus uint32 is computed unsigned, so x = -1920 with width
        // 1080 would give 4294966456 instead of -840.
        box.right = std::max<std::int64_t>(box.right, std::int64_t{m.x} + m.width);
        box.bottom = std::max<std::int64_t>(box.bottom, std::int64_t{m.y} + m.height);
    }
    return box;
}

// A rectangle of the screenshot, in its pixels.
struct Region {
    std::size_t left, top, width, height;
};

// Brings `region` of `source` to width x height.
CaptureBuffer resample(const CaptureBuffer& source, const Region& region, std::uint32_t width, std::uint32_t height) {
    CaptureBuffer out;
    out.width = width;
    out.height = height;
    out.bytes = std::vector<std::uint8_t>(std::size_t{width} * height * 4);
    const auto at = [&source](std::size_t x, std::size_t y) { return &source.bytes[(y * source.width + x) * 4]; };
    // One factor serves both axes, so a region twice as wide but three times as high is sampled
    // instead. An equal size is factor 1 and comes out as a copy.
    const bool whole_factor = region.width % width == 0 && region.height % height == 0 &&
                              region.width / width == region.height / height;
    if (whole_factor) {
        const std::size_t factor = region.width / width;
        const std::size_t count = factor * factor;
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                std::size_t sums[4] = {0, 0, 0, 0};
                for (std::size_t dy = 0; dy < factor; ++dy) {
                    for (std::size_t dx = 0; dx < factor; ++dx) {
                        const std::uint8_t* pixel = at(region.left + x * factor + dx, region.top + y * factor + dy);
                        for (int c = 0; c < 4; ++c) sums[c] += pixel[c];
                    }
                }
                std::uint8_t* target = &out.bytes[(y * width + x) * 4];
                // Adding half the count rounds to nearest: at factor 2 a sum of 42 gives (42 + 2)
                // / 4 = 11, and four equal values give that value back.
                for (int c = 0; c < 4; ++c) target[c] = static_cast<std::uint8_t>((sums[c] + count / 2) / count);
            }
        }
        return out;
    }
    for (std::size_t y = 0; y < height; ++y) {
        // Integer form of (y + 0.5) * region.height / height: 3 rows brought to 2 read rows 0 and
        // 2. The offset stays below region.height, so no clamp is needed.
        const std::size_t sy = region.top + (2 * y + 1) * region.height / (2 * std::size_t{height});
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t sx = region.left + (2 * x + 1) * region.width / (2 * std::size_t{width});
            std::copy_n(at(sx, sy), 4, &out.bytes[(y * width + x) * 4]);
        }
    }
    return out;
}

}  // namespace

Result<ScreenCapture> split_layout_screenshot(const CaptureBuffer& screenshot,
                                              const std::vector<LayoutMonitor>& monitors) {
    if (monitors.empty()) return Failure{"the layout has no monitor"};
    for (const LayoutMonitor& m : monitors) {
        if (m.width == 0 || m.height == 0 || m.pixel_width == 0 || m.pixel_height == 0)
            return Failure{"a monitor of the layout has no size"};
    }
    if (screenshot.bytes.size() != std::size_t{screenshot.width} * screenshot.height * 4)
        return Failure{"the screenshot's pixels do not match its size"};
    const Box box = bounding_box(monitors);
    const double scale = static_cast<double>(screenshot.width) / static_cast<double>(box.right - box.left);
    // Both sides at one scale, give or take the rounding of a fractional one.
    if (std::abs(static_cast<double>(box.bottom - box.top) * scale - screenshot.height) >= 1.0)
        return Failure{"the screenshot does not cover the monitor layout at one scale"};

    ScreenCapture capture;
    for (const LayoutMonitor& m : monitors) {
        const auto to_pixels = [scale](std::int64_t logical) { return static_cast<std::size_t>(std::llround(logical * scale)); };
        // Edges are rounded, not sizes, so adjoining monitors share one pixel edge: at scale 1.5 a
        // monitor 1281 wide ends at 1922, where its right-hand neighbour begins.
        const std::size_t left = to_pixels(m.x - box.left), top = to_pixels(m.y - box.top);
        const std::size_t right = to_pixels(m.x - box.left + m.width), bottom = to_pixels(m.y - box.top + m.height);
        if (right > screenshot.width || bottom > screenshot.height || right <= left || bottom <= top)
            return Failure{"the screenshot does not cover the monitor layout at one scale"};
        capture.buffers.push_back(
            resample(screenshot, Region{left, top, right - left, bottom - top}, m.pixel_width, m.pixel_height));
        capture.rects.push_back(MonitorRect{m.x, m.y, m.pixel_width, m.pixel_height});
    }
    return capture;
}

}  // namespace quorvelle

// Splitting one screenshot of the whole layout into per-monitor captures at
// each monitor's own physical size: exact where the compositor enlarged a
// lower-scale monitor by a whole factor, with monitors beside, left of and
// above each other and gaps in the layout.
#include "capture/layout_screenshot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace quorvelle {
namespace {

// A monitor of the fixture: its layout place and its whole-number scale.
struct Monitor {
    // Layout position in logical units, negative for a monitor left of or above the origin.
    std::int32_t x, y;
    std::uint32_t width, height;  // logical
    std::uint32_t scale;
};

// The monitor's own picture at (px, py) of its physical pixels, different
// everywhere and on every monitor.
std::array<std::uint8_t, 4> own_pixel(std::size_t monitor, std::size_t px, std::size_t py) {
    // The casts keep the low eight bits, so larger sums wrap around. Monitor 1 at (2, 1) gives 50
    // + 14 + 13 = 77, then 62 + 1 = 63, then 17 + 1 = 18, and an opaque 255.
    return {static_cast<std::uint8_t>(monitor * 50 + px * 7 + py * 13), static_cast<std::uint8_t>(px * 31 + py),
            static_cast<std::uint8_t>(py * 17 + monitor), 255};
}

// Logical size times scale gives the physical size: 3 x 2 at scale 2 has 6 x 4 pixels of its own.
LayoutMonitor layout_monitor(const Monitor& m) {
    return {m.x, m.y, m.width, m.height, m.width * m.scale, m.height * m.scale};
}

// The layout as the compositor renders it at `scale`: each monitor's picture
// enlarged by repeating pixels, black where no monitor is.
CaptureBuffer render_layout(const std::vector<Monitor>& monitors, std::uint32_t scale) {
    // The bounding box starts as a point at the first monitor's corner, so the list must not be
    // empty. The loop visits that monitor again and thereby adds its width and height.
    std::int32_t left = monitors[0].x, top = monitors[0].y, right = left, bottom = top;
    for (const Monitor& m : monitors) {
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + static_cast<std::int32_t>(m.width));
        bottom = std::max(bottom, m.y + static_cast<std::int32_t>(m.height));
    }
    CaptureBuffer image;
    image.width = static_cast<std::uint32_t>(right - left) * scale;
    image.height = static_cast<std::uint32_t>(bottom - top) * scale;
    // Zero-filled, so whatever no monitor paints over stays black with alpha 0.
    image.bytes = std::vector<std::uint8_t>(std::size_t{image.width} * image.height * 4);
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Monitor& m = monitors[i];
        // Integer division, exact only when the monitor's scale divides the render scale. At
        // render scale 3 a scale-1 monitor repeats each pixel 3 times each way, and a scale-3
        // monitor is copied one to one.
        const std::uint32_t enlarge = scale / m.scale;
        for (std::size_t y = 0; y < m.height * scale; ++y) {
            for (std::size_t x = 0; x < m.width * scale; ++x) {
                const auto pixel = own_pixel(i, x / enlarge, y / enlarge);
                // Subtracting the box corner first keeps the offset from going below zero, which
                // the unsigned arithmetic needs. With left -3, top -1 and scale 3, the monitor at
                // (0, 0) starts at image pixel (9, 3).
                const std::size_t ix = (m.x - left) * scale + x, iy = (m.y - top) * scale + y;
                std::copy(pixel.begin(), pixel.end(), &image.bytes[(iy * image.width + ix) * 4]);
            }
        }
    }
    return image;
}

// Renders each layout from known pictures, splits it again and expects the pictures back. Because
// own_pixel depends on the monitor's index, buffers returned in another order than the monitors
// would fail too.
TEST(LayoutScreenshot, GivesEveryMonitorItsOwnPixelsExactly) {
    struct Case {
        const char* name;
        std::vector<Monitor> monitors;
        std::uint32_t render_scale;  // the highest monitor scale
    };
    const std::vector<Case> cases = {
        {"scale 1 beside scale 2", {{0, 0, 5, 4, 1}, {5, 0, 3, 2, 2}}, 2},
        {"one scale", {{0, 0, 4, 3, 1}, {4, 1, 2, 2, 1}}, 1},
        {"scale 3 left of and above scale 1", {{0, 0, 4, 4, 1}, {-3, -1, 3, 2, 3}}, 3},
        {"one monitor at scale 2", {{0, 0, 3, 2, 2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LayoutMonitor> layout;
        for (const Monitor& m : c.monitors) layout.push_back(layout_monitor(m));

        // In the first case the layout is 8 x 4 logical, so the screenshot is 16 x 8. The split
        // gets no scale and has to find it from these sizes.
        const auto split = split_layout_screenshot(render_layout(c.monitors, c.render_scale), layout);

        ASSERT_TRUE(split.ok()) << split.failure().description;
        const ScreenCapture& capture = split.value();
        // Fatal on a mismatch, because the loop below indexes the buffers by monitor.
        ASSERT_EQ(capture.buffers.size(), c.monitors.size());
        for (std::size_t i = 0; i < c.monitors.size(); ++i) {
            const Monitor& m = c.monitors[i];
            const CaptureBuffer& buffer = capture.buffers[i];
            // A rectangle mixes units: the position stays logical while the size is physical. The
            // scale-3 monitor at (-3, -1) with 3 x 2 gives {-3, -1, 9, 6}.
            EXPECT_EQ(capture.rects[i], (MonitorRect{m.x, m.y, m.width * m.scale, m.height * m.scale}));
            ASSERT_EQ(buffer.width, m.width * m.scale);
            ASSERT_EQ(buffer.height, m.height * m.scale);
            ASSERT_EQ(buffer.bytes.size(), std::size_t{buffer.width} * buffer.height * 4);
            // Differing pixels are counted, so a bad split reports one number per monitor instead
            // of one failure per pixel.
            int wrong = 0;
            for (std::size_t y = 0; y < buffer.height; ++y) {
                for (std::size_t x = 0; x < buffer.width; ++x) {
                    const auto expected = own_pixel(i, x, y);
                    wrong += !std::equal(expected.begin(), expected.end(), &buffer.bytes[(y * buffer.width + x) * 4]);
                }
            }
            EXPECT_EQ(wrong, 0) << "monitor " << i;
        }
    }
}

TEST(LayoutScreenshot, AFractionalEnlargementStillGivesThePhysicalSize) {
    // A scale-1 monitor of 4 x 2 inside a screenshot rendered at 1.5.
    CaptureBuffer image{std::vector<std::uint8_t>(6 * 3 * 4, 0), 6, 3};
    // One byte of every pixel gets the same value, so picking or blending neighbours must still
    // give 200. The test thus fixes the size and this value, not the way of resampling.
    for (std::size_t i = 0; i < image.bytes.size(); i += 4) image.bytes[i] = 200;
    const auto split = split_layout_screenshot(image, {{0, 0, 4, 2, 4, 2}});
    ASSERT_TRUE(split.ok()) << split.failure().description;
    const CaptureBuffer& buffer = split.value().buffers[0];
    ASSERT_EQ(buffer.width, 4u);
    ASSERT_EQ(buffer.height, 2u);
    for (std::size_t i = 0; i < buffer.bytes.size(); i += 4) EXPECT_EQ(buffer.bytes[i], 200);
}

TEST(LayoutScreenshot, RefusesWhatDoesNotDescribeOneLayoutAtOneScale) {
    // Both monitors below span 7 x 4 logical, so 14 x 8 is that layout at exactly 2 in both
    // directions. The short image of 14 x 6 would mean 2 across but 1.5 down.
    const CaptureBuffer fourteen_by_eight{std::vector<std::uint8_t>(14 * 8 * 4), 14, 8};
    const LayoutMonitor scale1{0, 0, 5, 4, 5, 4};
    const LayoutMonitor scale2{5, 0, 2, 2, 4, 4};
    struct Case {
        const char* name;
        CaptureBuffer image;
        std::vector<LayoutMonitor> monitors;
    };
    const std::vector<Case> cases = {
        {"no monitor", fourteen_by_eight, {}},
        {"a monitor without size", fourteen_by_eight, {scale1, {5, 0, 0, 2, 4, 4}}},
        {"a monitor without pixels", fourteen_by_eight, {scale1, {5, 0, 2, 2, 0, 4}}},
        {"too short for the layout", CaptureBuffer{std::vector<std::uint8_t>(14 * 6 * 4), 14, 6}, {scale1, scale2}},
        {"bytes and size disagree", CaptureBuffer{std::vector<std::uint8_t>(14 * 8 * 4 - 4), 14, 8}, {scale1, scale2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(split_layout_screenshot(c.image, c.monitors).ok());
    }
    // The unaltered image and monitors are accepted, which shows that each refusal above comes
    // from the one thing its case changed.
    EXPECT_TRUE(split_layout_screenshot(fourteen_by_eight, {scale1, scale2}).ok());
}

}  // namespace
}  // namespace quorvelle

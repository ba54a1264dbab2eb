// Screen copy frames brought to the program's pixels, and monitors matched to
// the compositor's outputs.
#include "platform/linux/wayland_frame_pixels.hpp"

#include <gtest/gtest.h>

namespace quorvelle::linux_host {
namespace {

constexpr std::uint32_t kArgb8888 = 0, kXrgb8888 = 1;
constexpr std::uint32_t kAbgr8888 = 0x34324241, kXbgr8888 = 0x34324258, kRgb565 = 0x36314752;

// A 2 x 2 frame, each row padded by 4 bytes: four distinct pixels as stored,
// with an alpha byte of 7 that must come out opaque.
const std::vector<std::uint8_t> kStored = {
    1, 2, 3, 7,     4, 5, 6, 7,     0xEE, 0xEE, 0xEE, 0xEE,
    10, 11, 12, 7,  13, 14, 15, 7,  0xEE, 0xEE, 0xEE, 0xEE,
};

TEST(WaylandFramePixels, ConvertsEachOfferedFormatToBlueGreenRedOpaque) {
    struct Case {
        const char* name;
        std::uint32_t format;
        bool y_inverted;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"ARGB", kArgb8888, false, {1, 2, 3, 255, 4, 5, 6, 255, 10, 11, 12, 255, 13, 14, 15, 255}},
        {"XRGB", kXrgb8888, false, {1, 2, 3, 255, 4, 5, 6, 255, 10, 11, 12, 255, 13, 14, 15, 255}},
        {"ABGR", kAbgr8888, false, {3, 2, 1, 255, 6, 5, 4, 255, 12, 11, 10, 255, 15, 14, 13, 255}},
        {"XBGR", kXbgr8888, false, {3, 2, 1, 255, 6, 5, 4, 255, 12, 11, 10, 255, 15, 14, 13, 255}},
        {"XRGB bottom row first", kXrgb8888, true,
         {10, 11, 12, 255, 13, 14, 15, 255, 1, 2, 3, 255, 4, 5, 6, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto converted = frame_to_capture(ShmFrame{kStored, c.format, 2, 2, 12, c.y_inverted});
        ASSERT_TRUE(converted.ok()) << converted.failure().description;
        EXPECT_EQ(converted.value().width, 2u);
        EXPECT_EQ(converted.value().height, 2u);
        EXPECT_EQ(converted.value().bytes, c.expected);
    }
}

TEST(WaylandFramePixels, RefusesFramesItCannotRead) {
    struct Case {
        const char* name;
        ShmFrame frame;
    };
    const Case cases[] = {
        {"a 16-bit format", ShmFrame{kStored, kRgb565, 2, 2, 12, false}},
        {"a stride shorter than a row", ShmFrame{kStored, kXrgb8888, 4, 2, 12, false}},
        {"data shorter than the rows", ShmFrame{kStored, kXrgb8888, 2, 3, 12, false}},
        {"no pixels", ShmFrame{kStored, kXrgb8888, 0, 0, 12, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(frame_to_capture(c.frame).ok());
    }
}

TEST(WaylandFramePixels, MatchesMonitorsToOutputsByPlace) {
    const std::vector<LayoutMonitor> monitors = {{0, 0, 1280, 800, 1280, 800}, {1280, 0, 512, 384, 1024, 768}};
    // The compositor may announce its outputs in another order.
    const std::vector<OutputPlace> outputs = {{1280, 0, 512, 384}, {0, 0, 1280, 800}};
    EXPECT_EQ(match_outputs(monitors, outputs), (std::vector<std::size_t>{1, 0}));
    // A monitor whose output moved or changed size meanwhile has no match.
    EXPECT_EQ(match_outputs(monitors, {{0, 0, 1280, 800}, {1280, 0, 1024, 768}}), std::nullopt);
    EXPECT_EQ(match_outputs(monitors, {{0, 0, 1280, 800}}), std::nullopt);
}

}  // namespace
}  // namespace quorvelle::linux_host

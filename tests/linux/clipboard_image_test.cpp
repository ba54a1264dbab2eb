// The clipboard writer as other programs see it: xclip, another X client,
// reads back exactly the pixels written, as image/png.
#include "platform/linux/gtk_clipboard.hpp"
#include "platform/linux/main_loop.hpp"
#include "platform/linux/spng_decoder.hpp"
#include "support/desktop_main_loop.hpp"
#include "support/desktop_processes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvelle::linux_host {
namespace {

using testing::ProcessResult;
using testing::run_beside_main_loop;
using testing::run_process;
using ::testing::HasSubstr;

// A 3 x 2 image with distinct colours and partial transparency.
RgbaImage sample_image() {
    return {3, 2, {255, 0, 0, 255,   0, 255, 0, 128,   0, 0, 255, 0,
                   10, 20, 30, 40,   250, 240, 230, 220, 1, 2, 3, 255}};
}

RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
    RgbaImage image{width, height, {}};
    for (std::uint32_t i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {shade, 7, 9, 255});
    return image;
}

// Reads the clipboard as image/png from another process and decodes it.
RgbaImage read_clipboard_png() {
    ProcessResult png = run_process({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
    EXPECT_TRUE(png.exited_cleanly) << png.err;
    SpngImageDecoder decoder;
    auto image = decoder.decode({reinterpret_cast<const std::uint8_t*>(png.out.data()), png.out.size()});
    if (!image.ok()) {
        ADD_FAILURE() << "the clipboard's image/png does not decode: " << image.failure().description;
        return {};
    }
    return image.value();
}

void expect_same(const RgbaImage& actual, const RgbaImage& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.pixels, expected.pixels);
}

TEST(GtkClipboard, OtherProgramsReadTheExactPixelsAsPng) {
    GtkClipboardService clipboard;
    run_beside_main_loop([&] {
        ASSERT_TRUE(clipboard.write_image(sample_image()).ok());
        expect_same(read_clipboard_png(), sample_image());

        ProcessResult targets = run_process({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"});
        EXPECT_THAT(targets.out, HasSubstr("image/png\n"));
        EXPECT_THAT(targets.out, HasSubstr("image/bmp\n"));
    });
}

TEST(GtkClipboard, ANewImageReplacesTheOldOneFromAnyThread) {
    GtkClipboardService clipboard;
    run_beside_main_loop([&] {
        ASSERT_TRUE(clipboard.write_image(solid_image(4, 4, 10)).ok());
        // Written from the main loop itself: runs at once instead of waiting for itself.
        Status status;
        run_on_main_loop([&] { status = clipboard.write_image(solid_image(2, 5, 200)); });
        ASSERT_TRUE(status.ok());
        expect_same(read_clipboard_png(), solid_image(2, 5, 200));
    });
}

TEST(GtkClipboard, RefusesABrokenImageAndKeepsTheClipboard) {
    GtkClipboardService clipboard;
    run_beside_main_loop([&] {
        ASSERT_TRUE(clipboard.write_image(sample_image()).ok());

        RgbaImage short_of_pixels = sample_image();
        short_of_pixels.pixels.pop_back();
        const RgbaImage empty{0, 0, {}};
        for (const RgbaImage& broken : {short_of_pixels, empty}) {
            Status status = clipboard.write_image(broken);
            ASSERT_FALSE(status.ok());
            EXPECT_FALSE(status.failure().description.empty());
        }
        expect_same(read_clipboard_png(), sample_image());
    });
}

}  // namespace
}  // namespace quorvelle::linux_host

// The clipboard writer as other programs see it: xclip, another X client,
// reads back exactly the pixels written, as image/png.
#include "platform/linux/gtk_clipboard.hpp"
#include "platform/linux/main_loop.hpp"
#include "platform/linux/spng_decoder.hpp"
#include "support/desktop_main_loop.hpp"
#include "support/desktop_processes.hpp"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <optional>
#include <thread>

namespace quorvelle::linux_host {
namespace {

using testing::ProcessResult;
using testing::WatchedProcess;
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

// The image as a PNG file's bytes, as the pages hand it over.
std::vector<std::uint8_t> png_of(const RgbaImage& image) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(image.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                 static_cast<int>(image.width),
                                                 static_cast<int>(image.height),
                                                 static_cast<int>(image.width * 4), nullptr, nullptr);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

Outcome write(GtkClipboardService& clipboard, const RgbaImage& image) {
    return clipboard.write_image(image, png_of(image));
}

// Reads the clipboard as image/png from another process: its bytes as they come.
std::string read_clipboard_png_bytes() {
    ProcessResult png = run_process({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
    EXPECT_TRUE(png.exited_cleanly) << png.err;
    return png.out;
}

// Reads the clipboard as image/png from another process and decodes it.
RgbaImage read_clipboard_png() {
    const std::string png = read_clipboard_png_bytes();
    SpngImageDecoder decoder;
    auto image = decoder.decode({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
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

TEST(GtkClipboard, OtherProgramsReadThePngAsGivenAndTheExactPixels) {
    GtkClipboardService clipboard;
    run_beside_main_loop([&] {
        const std::vector<std::uint8_t> png = png_of(sample_image());
        ASSERT_TRUE(clipboard.write_image(sample_image(), png).ok());
        EXPECT_EQ(read_clipboard_png_bytes(), std::string(png.begin(), png.end()));
        // Without a PNG to hand over, the pixels are encoded for the reader.
        ASSERT_TRUE(clipboard.write_image(sample_image(), {}).ok());
        expect_same(read_clipboard_png(), sample_image());

        ProcessResult targets = run_process({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"});
        EXPECT_THAT(targets.out, HasSubstr("image/png\n"));
        EXPECT_THAT(targets.out, HasSubstr("image/bmp\n"));
    });
}

// Reads the clipboard as image/bmp from another process and decodes it.
RgbaImage read_clipboard_bmp() {
    ProcessResult bmp = run_process({"xclip", "-selection", "clipboard", "-t", "image/bmp", "-o"});
    EXPECT_TRUE(bmp.exited_cleanly) << bmp.err;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bmp.out.data()), bmp.out.size(), nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    RgbaImage image;
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
        GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
        image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
        image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
        const guchar* rows = gdk_pixbuf_read_pixels(rgba);
        for (std::uint32_t y = 0; y < image.height; ++y) {
            const guchar* row = rows + y * static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba));
            image.pixels.insert(image.pixels.end(), row, row + image.width * 4);
        }
        g_object_unref(rgba);
    } else {
        ADD_FAILURE() << "the clipboard's image/bmp does not decode";
    }
    g_object_unref(loader);
    return image;
}

TEST(GtkClipboard, TheOtherFormatsComeFromThePngWhenOneIsGiven) {
    GtkClipboardService clipboard;
    run_beside_main_loop([&] {
        // Opaque: a BMP from GTK carries no alpha.
        const RgbaImage image = solid_image(5, 3, 120);
        ASSERT_TRUE(clipboard.write_image(image, png_of(image)).ok());
        expect_same(read_clipboard_bmp(), image);
        // The pixels themselves, where no PNG came with them.
        ASSERT_TRUE(clipboard.write_image(solid_image(2, 2, 30), {}).ok());
        expect_same(read_clipboard_bmp(), solid_image(2, 2, 30));
    });
}

TEST(GtkClipboard, ANewImageReplacesTheOldOneFromAnyThread) {
    GtkClipboardService clipboard;
    run_beside_main_loop([&] {
        ASSERT_TRUE(write(clipboard, solid_image(4, 4, 10)).ok());
        // Written from the main loop itself: runs at once instead of waiting for itself.
        Outcome status;
        run_on_main_loop([&] { status = write(clipboard, solid_image(2, 5, 200)); });
        ASSERT_TRUE(status.ok());
        expect_same(read_clipboard_png(), solid_image(2, 5, 200));
    });
}

TEST(GtkClipboard, RefusesABrokenImageAndKeepsTheClipboard) {
    GtkClipboardService clipboard;
    run_beside_main_loop([&] {
        ASSERT_TRUE(write(clipboard, sample_image()).ok());

        RgbaImage short_of_pixels = sample_image();
        short_of_pixels.pixels.pop_back();
        const RgbaImage empty{0, 0, {}};
        for (const RgbaImage& broken : {short_of_pixels, empty}) {
            Outcome status = clipboard.write_image(broken, {});
            ASSERT_FALSE(status.ok());
            EXPECT_FALSE(status.failure().description.empty());
        }
        expect_same(read_clipboard_png(), sample_image());
    });
}

// Set while a test's clipboard manager runs, for the fresh process that
// repeats the test up to its death-test statement.
constexpr const char* kManagerRunning = "QUORVELLE_TEST_CLIPBOARD_MANAGER_RUNNING";

bool wait_for_clipboard_manager() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!gdk_display_supports_clipboard_persistence(gdk_display_get_default())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The image outlives the program that copied it when a clipboard manager runs:
// a process writes it, hands it over and exits, and xclip still reads it.
TEST(GtkClipboard, HandsTheImageToAClipboardManagerOnQuit) {
    gchar* manager_program = g_find_program_in_path("xfce4-clipman");
    if (!manager_program) GTEST_SKIP() << "needs a clipboard manager: the Debian package xfce4-clipman";
    g_free(manager_program);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

    std::optional<WatchedProcess> manager;
    if (!g_getenv(kManagerRunning)) {
        manager.emplace(std::vector<std::string>{"xfce4-clipman"});
        ASSERT_TRUE(wait_for_clipboard_manager()) << "xfce4-clipman did not become the clipboard manager";
        g_setenv(kManagerRunning, "1", TRUE);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GtkClipboardService clipboard;
            run_beside_main_loop([&] {
                if (write(clipboard, sample_image()).ok()) clipboard.store_for_quit();
            });
            std::exit(0);  // no GTK shutdown: only store_for_quit hands the image over
        },
        ::testing::ExitedWithCode(0), "");
    g_unsetenv(kManagerRunning);

    // The manager takes the clipboard over once the writer is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!run_process({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}).exited_cleanly &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    expect_same(read_clipboard_png(), sample_image());
}

}  // namespace
}  // namespace quorvelle::linux_host

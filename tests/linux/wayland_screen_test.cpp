// The Wayland screen service's ways of capturing against a real compositor and
// desktop portal (run inside tests/support/wayland-session: sway with a scale-1
// output of 1280x800 beside a scale-2 output of 1024x768, the portal's wlroots
// back end). Each monitor's capture is compared with that output's own picture
// as the compositor hands it out alone (grim -o): pixel for pixel, except the
// scale-1 output through the portal, whose single picture holds it enlarged
// and smoothed: there only away from the edges of the wallpaper's blocks.
#include "platform/linux/wayland_screen.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/main_loop.hpp"
#include "platform/linux/wayland_screencopy.hpp"
#include "support/desktop_main_loop.hpp"

namespace quorvelle::linux_host {
namespace {

constexpr int kBlock = 16;  // the wallpaper's block size, in its pixels

struct Picture {
    int width = 0, height = 0;
    std::string rgb;
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(&rgb[(static_cast<std::size_t>(y) * width + x) * 3]);
    }
};

// One output's picture as the compositor hands it out alone.
std::optional<Picture> grab_output(const std::string& name) {
    FILE* pipe = popen(("grim -t ppm -o " + name + " - 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string data;
    char chunk[65536];
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) data.append(chunk, n);
    if (pclose(pipe) != 0) return std::nullopt;
    std::istringstream header(data);
    std::string magic;
    int max = 0;
    Picture picture;
    header >> magic >> picture.width >> picture.height >> max;
    if (magic != "P6" || max != 255) return std::nullopt;
    const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 3;
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    if (data.size() < start + size) return std::nullopt;
    picture.rgb = data.substr(start, size);
    return picture;
}

// A wallpaper of 16 x 16 blocks of different colours, tiled on every output.
void show_block_wallpaper(const std::string& file) {
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 64, 64);
    guchar* pixels = gdk_pixbuf_get_pixels(image);
    const int stride = gdk_pixbuf_get_rowstride(image);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int bx = x / kBlock, by = y / kBlock;
            guchar* p = pixels + y * stride + x * 3;
            p[0] = static_cast<guchar>(bx * 60 + by * 7 + 20);
            p[1] = static_cast<guchar>(by * 55 + 30);
            p[2] = static_cast<guchar>((bx + by) * 29 + 90);
        }
    }
    ASSERT_TRUE(gdk_pixbuf_save(image, file.c_str(), "png", nullptr, nullptr));
    g_object_unref(image);
    ASSERT_EQ(std::system(("swaymsg -q output '*' bg " + file + " tile").c_str()), 0);
}

bool far_from_block_edges(int x, int y) {
    const auto far = [](int v) { return v % kBlock >= 3 && v % kBlock <= kBlock - 4; };
    return far(x) && far(y);
}

// Whether the output shows the wallpaper: a block's middle has the block's colour.
bool shows_wallpaper(const std::string& output) {
    const auto picture = grab_output(output);
    if (!picture) return false;
    const unsigned char* p = picture->at(kBlock + kBlock / 2, kBlock / 2);
    return p[0] == 80 && p[1] == 30 && p[2] == 119;
}

class WaylandScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (g_getenv("WAYLAND_DISPLAY") == nullptr || g_getenv("SWAYSOCK") == nullptr)
            GTEST_SKIP() << "needs tests/support/wayland-session";
        gchar* folder = g_dir_make_tmp("quorvelle-wallpaper-XXXXXX", nullptr);
        ASSERT_NE(folder, nullptr);
        folder_ = folder;
        g_free(folder);
        show_block_wallpaper(folder_ + "/blocks.png");
        for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
            bool shown = false;
            for (int i = 0; i < 300 && !shown; ++i) {
                shown = shows_wallpaper(output);
                if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ASSERT_TRUE(shown) << output << " never showed the wallpaper";
        }
    }
    void TearDown() override {
        if (!folder_.empty()) std::system(("rm -rf " + folder_).c_str());
    }

    std::string folder_;
};

// The service tries its ways in order: the first that succeeds is the
// capture; when none does, the last one's reason is the failure's.
TEST(WaylandScreenWays, TakesTheFirstWayThatSucceeds) {
    const LayoutMonitor monitor{0, 0, 4, 2, 8, 4};
    const auto fails = [](const char* why) {
        return MonitorCapture([why](const std::vector<LayoutMonitor>&) { return Result<ScreenCapture>(Failure{why}); });
    };
    const auto gives = [](std::uint32_t width) {
        return MonitorCapture([width](const std::vector<LayoutMonitor>& monitors) {
            ScreenCapture capture;
            capture.buffers.push_back(CaptureBuffer{{}, width, 1});
            capture.rects.push_back(MonitorRect{monitors[0].x, monitors[0].y, width, 1});
            return Result<ScreenCapture>(capture);
        });
    };
    struct Case {
        const char* name;
        std::vector<MonitorCapture> ways;
        std::optional<std::uint32_t> width;  // of the capture that wins
        std::string failure;
    };
    const Case cases[] = {
        {"the first fails", {fails("no screen copy"), gives(2)}, 2, ""},
        {"the first succeeds", {gives(1), gives(2)}, 1, ""},
        {"all fail", {fails("no screen copy"), fails("the desktop refused")}, std::nullopt, "the desktop refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaylandScreenService screen([&] { return Result<std::vector<LayoutMonitor>>(std::vector{monitor}); }, c.ways);
        const auto captured = screen.capture_monitors();
        ASSERT_EQ(captured.ok(), c.width.has_value());
        if (c.width) {
            EXPECT_EQ(captured.value().buffers.at(0).width, *c.width);
        } else {
            EXPECT_EQ(captured.failure().description, c.failure);
        }
    }
}

struct Way {
    const char* name;
    MonitorCapture capture;
    bool scale_1_exact;  // whether the scale-1 output comes back pixel for pixel
};

void expect_own_physical_pixels(const Way& way) {
    SCOPED_TRACE(way.name);
    WaylandScreenService screen(
        [] {
            std::optional<Result<std::vector<LayoutMonitor>>> monitors;
            run_on_main_loop([&] { monitors = gdk_layout_monitors(); });
            return *monitors;
        },
        {way.capture});
    const auto count = screen.count_monitors();
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value(), 2u);

    const auto captured = screen.capture_monitors();
    ASSERT_TRUE(captured.ok()) << captured.failure().description;
    const ScreenCapture& capture = captured.value();
    ASSERT_EQ(capture.buffers.size(), 2u);
    EXPECT_EQ(capture.rects[0], (MonitorRect{0, 0, 1280, 800}));
    EXPECT_EQ(capture.rects[1], (MonitorRect{1280, 0, 1024, 768}));  // 512 x 384 in the layout

    struct Check {
        const char* output;
        bool every_pixel;
    };
    const Check checks[] = {{"HEADLESS-1", way.scale_1_exact}, {"HEADLESS-2", true}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(checks[i].output);
        const CaptureBuffer& buffer = capture.buffers[i];
        const auto truth = grab_output(checks[i].output);
        ASSERT_TRUE(truth.has_value());
        ASSERT_EQ(buffer.width, static_cast<std::uint32_t>(truth->width));
        ASSERT_EQ(buffer.height, static_cast<std::uint32_t>(truth->height));
        int compared = 0, wrong = 0;
        for (int y = 0; y < truth->height; ++y) {
            for (int x = 0; x < truth->width; ++x) {
                if (!checks[i].every_pixel && !far_from_block_edges(x, y)) continue;
                const std::uint8_t* got = &buffer.bytes[(static_cast<std::size_t>(y) * buffer.width + x) * 4];
                const unsigned char* want = truth->at(x, y);
                ++compared;
                wrong += got[2] != want[0] || got[1] != want[1] || got[0] != want[2] || got[3] != 255;
            }
        }
        EXPECT_GT(compared, 0);
        EXPECT_EQ(wrong, 0) << "of " << compared << " pixels";
    }
}

TEST_F(WaylandScreen, EachWayGivesEachMonitorItsOwnPhysicalPixels) {
    const Way ways[] = {
        {"screen copy", [](const auto& monitors) { return capture_outputs_with_screencopy(monitors); }, true},
        {"desktop portal", capture_monitors_with_portal, false},
        // What the program uses: screen copy first where the compositor offers it.
        {"every way in turn", [](const auto& monitors) {
             for (const auto& way : wayland_capture_ways()) {
                 auto captured = way(monitors);
                 if (captured.ok()) return captured;
             }
             return Result<ScreenCapture>(Failure{"no way worked"});
         }, true},
    };
    testing::run_beside_main_loop([&] {
        for (const Way& way : ways) expect_own_physical_pixels(way);
    });
}

TEST_F(WaylandScreen, ScreenCopyFailsForAMonitorNoOutputShows) {
    const auto captured = capture_outputs_with_screencopy({LayoutMonitor{5000, 0, 640, 480, 640, 480}});
    ASSERT_FALSE(captured.ok());
}

}  // namespace
}  // namespace quorvelle::linux_host

// The GTK window host against a real X server and window manager: what the
// windows look like to X, and the threading contract of the requests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/linux/gtk_window_host.hpp"
#include "platform/linux/x11_screen.hpp"
#include "platform/linux/x11_shared_segments.hpp"
#include "platform/linux/x11_shortcuts.hpp"
#include "x11_test_support.hpp"
#include "support/web_view_harness.hpp"

// Last: Xlib's macros (Status, ...) would break the headers above.
#include <gdk/gdkx.h>

namespace quorvelle::linux_host {
namespace {

using quorvelle::testing::run_in_page;
using quorvelle::testing::wait_for_page;
using quorvelle::testing::wait_until;

// The defaulted equality lets a test wait for a whole rectangle at once, and the stream operator
// below makes a failed expectation print both sides readably.
struct XGeometry {
    int x, y, width, height;
    bool operator==(const XGeometry&) const = default;
};

// Prints in the usual X order, size before position: {100, 120, 420, 490} comes out as
// 420x490+100+120.
std::ostream& operator<<(std::ostream& out, const XGeometry& g) {
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// Where X says the window's contents are on the screen.
XGeometry on_screen(GtkWindow* window) {
    // A widget has no GDK window until it is realized, so callers first wait for the window to be
    // mapped.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    int x = 0, y = 0;
    // The origin is in root window coordinates, so it can be compared with monitor rectangles and
    // with the positions given to move().
    gdk_window_get_origin(surface, &x, &y);
    return {x, y, gdk_window_get_width(surface), gdk_window_get_height(surface)};
}

// Where the main window belongs when it is first shown: centred on the monitor.
XGeometry centred_main_window() {
    GdkRectangle monitor{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &monitor);
    // The halves are integer divisions. On a 1920x1080 monitor at 0,0 this gives x = (1920 - 420)
    // / 2 = 750 and y = (1080 - 490) / 2 = 295.
    return {monitor.x + (monitor.width - 420) / 2, monitor.y + (monitor.height - 490) / 2, 420, 490};
}

// Asks the X server rather than GTK, so the answer is the attribute that really took effect. A
// window manager leaves an override-redirect window alone, which is what lets an overlay keep its
// exact place and size.
bool override_redirect(GtkWindow* window) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    XWindowAttributes attributes{};
    XGetWindowAttributes(GDK_WINDOW_XDISPLAY(surface), GDK_WINDOW_XID(surface), &attributes);
    return attributes.override_redirect;
}

// Runs a shell command while the main loop keeps turning (the program reacts to
// input while it happens); true when it succeeded.
bool run_beside_loop(const std::string& command) {
    std::atomic<int> status = -1;
    std::atomic<bool> done = false;
    // std::system blocks until the command ends, so on the calling thread it would stop the main
    // loop. The status is stored before done, so whoever sees done also sees the final status.
    std::thread runner([&] {
        status = std::system(command.c_str());
        done = true;
    });
    wait_until([&] { return done.load(); });
    // Joins even when the wait gave up, because the thread writes to locals of this function and
    // must not outlive them.
    runner.join();
    return status == 0;
}

// The member order matters: members are built from top to bottom, so the GTK main loop is chosen
// before the host exists. They are destroyed in reverse, so quit_status_ outlives the host whose
// callback writes to it.
class WindowHostTest : public ::testing::Test {
protected:
    const bool gtk_ = quorvelle::testing::use_gtk_main_loop();
    std::optional<int> quit_status_;
    GtkWindowHost host_{{std::nullopt, [this](int status) { quit_status_ = status; },
                        QUORVELLE_PAGE_EXTENSIONS_DIR}};
};

TEST_F(WindowHostTest, MainWindowStartsHiddenAndShowsUndecoratedCentredAtItsSize) {
    host_.create_main_window();
    GtkWindow* main = host_.gtk_window("main");
    ASSERT_NE(main, nullptr);
    // is_visible answers with an optional that is empty for an unknown label, so comparing with
    // false demands that the window is known and hidden.
    EXPECT_EQ(host_.is_visible("main"), false);
    EXPECT_STREQ(gtk_window_get_title(main), "Quorvelle Print");
    EXPECT_FALSE(gtk_window_get_decorated(main));
    EXPECT_FALSE(gtk_window_get_resizable(main));
    EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(main));
    // The visual is null on a screen without an alpha channel, and then there is nothing to
    // compare. Where it exists the window must already use it, since a window's visual is fixed
    // when it is realized.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gdk_screen_get_default())) {
        EXPECT_EQ(gtk_widget_get_visual(GTK_WIDGET(main)), rgba);
    }

    host_.show("main");
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
    // Mapping and placing are separate steps, and the window manager does its part asynchronously.
    // The place is therefore polled instead of being read once after the map.
    ASSERT_TRUE(wait_until([&] { return on_screen(main) == centred_main_window(); }))
        << on_screen(main);
    EXPECT_EQ(host_.is_visible("main"), true);
}

TEST_F(WindowHostTest, ACloseRequestHidesTheMainWindowInsteadOfDestroyingIt) {
    host_.create_main_window();
    GtkWindow* main = host_.gtk_window("main");
    host_.show("main");
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
    gtk_window_close(main);  // what the window manager's close (Alt+F4) sends
    // GTK destroys a window on a close request unless a handler stops it, so the wait for "not
    // visible" is followed by checks that the same window is still there and can be shown again.
    ASSERT_TRUE(wait_until([&] { return !gtk_widget_get_visible(GTK_WIDGET(main)); }));
    EXPECT_EQ(host_.gtk_window("main"), main);
    host_.show("main");
    EXPECT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
}

TEST_F(WindowHostTest, OverlaysLieExactlyOverTheRectTheyAreGiven) {
    // A full screen, a rectangle away from every edge, and one that starts in the right part of
    // the screen. A wrong offset or a size limited by a window manager would show up in at least
    // one of them.
    const MonitorRect rects[] = {{0, 0, 1920, 1080}, {100, 50, 800, 600}, {1280, 0, 640, 480}};
    int index = 0;
    for (const auto& rect : rects) {
        // Each round takes a new label, because hiding an overlay does not remove it. All three
        // are still listed after the loop.
        const std::string label = "overlay-" + std::to_string(index++);
        // Requests made the way the capture job makes them: from another thread.
        bool created = false;
        std::atomic<bool> done = false;
        // The order is that of a real capture: create, place, raise, show, focus. The plain bool
        // needs no lock, as it is written before done is set and read only after the join.
        std::thread job([&] {
            created = host_.create_overlay(label);
            host_.move(label, rect.x, rect.y);
            host_.resize(label, rect.width, rect.height);
            host_.set_always_on_top(label, true);
            host_.show(label);
            host_.focus(label);
            done = true;
        });
        // The main loop has to turn while the job runs, since the job waits for the answer of
        // create_overlay. Joining here first would stop the loop that the requests are served
        // from.
        ASSERT_TRUE(wait_until([&] { return done.load(); }));
        job.join();
        ASSERT_TRUE(created);
        GtkWindow* overlay = host_.gtk_window(label);
        ASSERT_NE(overlay, nullptr);
        const XGeometry expected{rect.x, rect.y, static_cast<int>(rect.width),
                                 static_cast<int>(rect.height)};
        ASSERT_TRUE(wait_until([&] {
            return gtk_widget_get_mapped(GTK_WIDGET(overlay)) && on_screen(overlay) == expected;
        })) << label << ": " << on_screen(overlay);
        EXPECT_TRUE(override_redirect(overlay));
        EXPECT_STREQ(gtk_window_get_title(overlay), "Quorvelle Print — Captura");
        host_.hide(label);
        // The next round starts only when this overlay is off the screen, so the rounds do not
        // overlap.
        ASSERT_TRUE(wait_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(overlay)); }));
    }
    EXPECT_EQ(host_.labels(), (std::vector<std::string>{"overlay-0", "overlay-1", "overlay-2"}));
    // A label in use is refused, and the overlay that holds it stays.
    EXPECT_FALSE(host_.create_overlay("overlay-1"));
}

TEST_F(WindowHostTest, TheMainWindowComesBackWhereItWas) {
    host_.create_main_window();
    GtkWindow* main = host_.gtk_window("main");
    host_.show("main");
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
    // A place well away from the centre, so a window that was centred again on its second show
    // would not pass for one that came back.
    host_.move("main", 100, 120);
    const XGeometry moved{100, 120, 420, 490};
    ASSERT_TRUE(wait_until([&] { return on_screen(main) == moved; })) << on_screen(main);
    host_.hide("main");
    ASSERT_TRUE(wait_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(main)); }));
    host_.show("main");
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
    EXPECT_TRUE(wait_until([&] { return on_screen(main) == moved; })) << on_screen(main);
}

TEST_F(WindowHostTest, AwaitedQueriesAnswerFromOtherThreads) {
    host_.create_main_window();
    // Each variable starts as the opposite of the expected answer, so a query that never wrote its
    // result fails the test.
    std::optional<bool> visible = true;
    bool main_exists = false, other_exists = true;
    std::atomic<bool> done = false;
    std::thread asker([&] {
        visible = host_.is_visible("main");
        main_exists = host_.exists("main");
        other_exists = host_.exists("overlay-9");
        done = true;
    });
    ASSERT_TRUE(wait_until([&] { return done.load(); }));
    asker.join();
    EXPECT_EQ(visible, false);
    EXPECT_TRUE(main_exists);
    EXPECT_FALSE(other_exists);
    // The same query made on the main thread also answers. An unknown label gives an empty
    // optional, which differs from false for a hidden window.
    EXPECT_EQ(host_.is_visible("overlay-9"), std::nullopt);
}

TEST_F(WindowHostTest, ASharedCaptureReachesTheOverlayPageAsWritableRgbaBytes) {
    ASSERT_TRUE(host_.create_overlay("overlay-0"));
    WebKitWebView* page = host_.web_view("overlay-0");
    ASSERT_TRUE(wait_for_page(page, "quorvelle://app/overlay/overlay.html"));
    std::vector<std::uint8_t> bytes(3 * 2 * 4);
    // Counts down from 250 to 227 over the 24 bytes, so no two are alike and any swapped channel,
    // pixel or row changes the result.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(250 - i);
    // A buffer whose bytes do not match its size is never handed over.
    host_.share_capture("overlay-0", 1, CaptureBuffer{bytes, 3, 3});
    // The refused buffer above claims 3x3, which would need 36 bytes, but has 24. This one fits,
    // as 3 * 2 * 4 = 24, and the index 4 in the page's answer tells that it was the one delivered.
    host_.share_capture("overlay-0", 4, CaptureBuffer{bytes, 3, 2});

    std::optional<std::string> seen;
    wait_until([&] {
        // Before the capture arrives the script returns null, which comes back as the text "null"
        // and keeps the wait going. The first pixel is sent as 250,249,248,247 and should arrive
        // as 248,249,250,247. The page then overwrites its first byte, so the answer starts
        // 7,249,250,247, which also shows that the memory is writable.
        seen = run_in_page(page, R"(
            const shared = window.__quorvelleSharedCapture;
            if (!shared) return null;
            const view = new Uint8Array(shared.bytes);
            view[0] = 7;  // the page may draw the pixels in place
            return [shared.order, shared.index, shared.width, shared.height, ...view];)");
        return seen && *seen != "null";
    });
    // Blue, green, red, alpha from the program; red, green, blue, alpha for the page.
    EXPECT_EQ(seen, "[\"rgba\",4,3,2,7,249,250,247,244,245,246,243,240,241,242,239,236,237,238,235,"
                    "232,233,234,231,228,229,230,227]");
}

// The web processes this test process has started and that still run.
std::set<int> web_processes() {
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        // Of the entries in /proc only those with all-digit names are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the listing and this read. Its file then gives no line, and it
        // is skipped.
        if (!std::getline(stat, line)) continue;
        // The process name stands in parentheses and may itself hold spaces or parentheses, so its
        // end is searched from the back. For "4242 (WebKitWebProces) S 4200 ..." the text after
        // the last parenthesis yields the state S and the parent 4200.
        const auto name_end = line.rfind(')');
        const auto name_start = line.find('(');
        if (name_end == std::string::npos || name_start == std::string::npos) continue;
        int parent = 0;
        char state = 0;
        std::istringstream(line.substr(name_end + 1)) >> state >> parent;
        // The kernel keeps only 15 characters of a process name, so "WebKitWebProcess" is listed
        // without its last letter. Only direct children count, which leaves out the web processes
        // of other programs.
        if (parent == getpid() && line.compare(name_start + 1, 15, "WebKitWebProces") == 0)
            found.insert(std::stoi(pid));
    }
    return found;
}

TEST_F(WindowHostTest, AllPagesShareOneWebProcessYetEachOverlayGetsItsOwnCapture) {
    const std::set<int> before = web_processes();  // left by earlier tests, if any
    host_.create_main_window();
    ASSERT_TRUE(host_.create_overlay("overlay-0"));
    ASSERT_TRUE(host_.create_overlay("overlay-1"));
    for (const char* label : {"overlay-0", "overlay-1"})
        ASSERT_TRUE(wait_for_page(host_.web_view(label), "quorvelle://app/overlay/overlay.html"));
    // All three pages must have loaded before the processes are counted, or one that was still to
    // start would be missed.
    ASSERT_TRUE(wait_for_page(host_.web_view("main"), "quorvelle://app/main/index.html"));
    // Only the processes that were not there at the start count. With one earlier process 50 and
    // now 50 and 61, the set is {61} and its size is 1.
    std::set<int> started;
    for (int pid : web_processes())
        if (!before.contains(pid)) started.insert(pid);
    EXPECT_EQ(started.size(), 1u);

    // The two captures differ in index, width and fill byte, so a page that got the other
    // overlay's capture fails on each of these values.
    const std::vector<std::uint8_t> first(2 * 1 * 4, 11), second(1 * 1 * 4, 22);
    host_.share_capture("overlay-0", 0, CaptureBuffer{first, 2, 1});
    host_.share_capture("overlay-1", 1, CaptureBuffer{second, 1, 1});
    // Sharing a process must not mix up the pages: each has its own window object, and both are
    // read only after both captures were sent.
    for (const auto& [label, expected] : {std::pair{"overlay-0", "[0,2,1,11]"}, std::pair{"overlay-1", "[1,1,1,22]"}}) {
        std::optional<std::string> seen;
        wait_until([&] {
            seen = run_in_page(host_.web_view(label), R"(
                const shared = window.__quorvelleSharedCapture;
                return shared ? [shared.index, shared.width, shared.height, new Uint8Array(shared.bytes)[0]] : null;)");
            return seen && *seen != "null";
        });
        EXPECT_EQ(seen, expected) << label;
    }
}

// What the screen shows at (x, y), as 0xRRGGBB.
unsigned long screen_pixel(int x, int y) {
    Display* x11 = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XImage* image = XGetImage(x11, DefaultRootWindow(x11), x, y, 1, 1, AllPlanes, ZPixmap);
    // Keeps the low 24 bits. With 32 bits per pixel the top byte is not part of the colour and
    // would spoil comparisons.
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    // XGetImage allocates a new image on each call, and the waits below call this many times.
    XDestroyImage(image);
    return pixel;
}

// Covers the whole page with one colour.
void paint_page(WebKitWebView* page, const std::string& colour) {
    // The cover element is made once and then only recoloured, so repeated calls do not pile up
    // elements. The call returns when the style is set, which does not mean that the page has been
    // drawn. The tests therefore wait for the colour on the screen.
    EXPECT_TRUE(run_in_page(page, R"(
        let cover = document.getElementById("cover");
        if (!cover) {
            cover = document.createElement("div");
            cover.id = "cover";
            cover.style.cssText = "position: fixed; inset: 0; z-index: 2147483647";
            document.body.append(cover);
        }
        cover.style.background = ")" + colour + R"(";
        return null;)"));
}

TEST_F(WindowHostTest, AShownOverlayNeverFlashesWhatItShowedBefore) {
    ASSERT_TRUE(host_.create_overlay("overlay-0"));
    WebKitWebView* page = host_.web_view("overlay-0");
    ASSERT_TRUE(wait_for_page(page, "quorvelle://app/overlay/overlay.html"));
    host_.move("overlay-0", 0, 0);
    host_.resize("overlay-0", 1920, 1080);
    GtkWidget* overlay = GTK_WIDGET(host_.gtk_window("overlay-0"));
    // The rounds go red, blue, red. In the first, no earlier picture exists yet, so it is the
    // second and third that can catch an old one.
    for (int round = 0; round < 3; ++round) {
        // The page draws the next capture while hidden, as it does before each show.
        const bool red = round % 2 == 0;
        paint_page(page, red ? "#ff0000" : "#0000ff");
        const unsigned long now = red ? 0xFF0000 : 0x0000FF;
        const unsigned long before = red ? 0x0000FF : 0xFF0000;
        host_.show("overlay-0");
        std::vector<unsigned long> seen;
        ASSERT_TRUE(wait_until([&] {
            const unsigned long pixel = screen_pixel(960, 540);
            // Stores a colour only when it changes, so the list is the sequence of what was seen:
            // desktop, then the new colour. Desktop colours are allowed before the overlay
            // appears, the previous round's colour is not.
            if (seen.empty() || seen.back() != pixel) seen.push_back(pixel);
            return pixel == now;
        })) << "round " << round;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), before), 0) << "round " << round;
        host_.hide("overlay-0");
        // The overlay has to be gone before the next round, or its old colour would be seen
        // legitimately and counted as a flash.
        ASSERT_TRUE(wait_until([&] { return !gtk_widget_get_mapped(overlay); }));
    }
}

// A whole monitor's capture of one colour (0xRRGGBB), as the screen service gives it.
std::shared_ptr<const CaptureBuffer> solid_capture(unsigned long rgb, std::uint32_t width,
                                                   std::uint32_t height) {
    auto buffer = std::make_shared<CaptureBuffer>();
    buffer->width = width;
    buffer->height = height;
    // The first factor is widened to size_t so that the whole product is computed in that type
    // instead of in 32 bits.
    buffer->bytes = std::vector<std::uint8_t>(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < buffer->bytes.size(); i += 4) {
        // Blue comes first in memory: 0xC08040 is stored as 40, 80, C0, FF.
        buffer->bytes[i] = rgb & 0xFF;
        buffer->bytes[i + 1] = (rgb >> 8) & 0xFF;
        buffer->bytes[i + 2] = (rgb >> 16) & 0xFF;
        buffer->bytes[i + 3] = 0xFF;
    }
    return buffer;
}

// The colour under the overlay page's dim mask, rgba(20, 12, 4, 0.5).
unsigned long dimmed(unsigned long rgb) {
    // At an opacity of one half, blending is the mean of the colour and the mask. For 0xC08040,
    // red is (192 + 20) / 2 = 106, green (128 + 12) / 2 = 70 and blue (64 + 4) / 2 = 34, which
    // makes 0x6A4622.
    const auto channel = [rgb](int shift, unsigned long dim) { return ((((rgb >> shift) & 0xFF) + dim) / 2) << shift; };
    return channel(16, 20) | channel(8, 12) | channel(0, 4);
}

// Equal colours, give or take a rounding step per channel.
bool same_colour(unsigned long a, unsigned long b) {
    for (int shift : {0, 8, 16}) {
        // Both channels become signed before the subtraction, as an unsigned difference below zero
        // would wrap to a huge number. 0x6A4622 equals 0x6B4521 here, while 0x6C4622 is two steps
        // off in red and does not.
        const long difference = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        if (difference < -1 || difference > 1) return false;
    }
    return true;
}

TEST_F(WindowHostTest, TheFrozenPictureShowsTheCaptureAtOnceUntilThePageTakesOverOrTheCycleEnds) {
    ASSERT_TRUE(host_.create_overlay("overlay-0"));
    WebKitWebView* page = host_.web_view("overlay-0");
    ASSERT_TRUE(wait_for_page(page, "quorvelle://app/overlay/overlay.html"));
    const MonitorRect monitor{0, 0, 1920, 1080};
    host_.move("overlay-0", monitor.x, monitor.y);
    host_.resize("overlay-0", monitor.width, monitor.height);
    GtkWidget* overlay = GTK_WIDGET(host_.gtk_window("overlay-0"));
    // Read before anything is shown. Later this colour is the sign that both the frozen picture
    // and the overlay have gone.
    const unsigned long desktop = screen_pixel(960, 540);

    struct Round {
        unsigned long capture;
        bool page_takes_over;  // or the cycle ends before the page has drawn
    };
    // The third round is hidden without the page ever taking over, and the fourth then checks that
    // nothing of that unfinished cycle remains. The colours stay distinct after dimming, so each
    // round's picture can be told from the others.
    const Round rounds[] = {{0xC08040, true}, {0x2060E0, true}, {0x40E020, false}, {0xE0E0E0, true}};
    std::vector<unsigned long> earlier;  // the dimmed captures of the rounds before
    for (const Round& round : rounds) {
        const unsigned long frozen = dimmed(round.capture);
        host_.show_frozen("overlay-0", monitor, solid_capture(round.capture, monitor.width, monitor.height));
        std::vector<unsigned long> seen;
        // Every look at the screen in this round goes through here, so the list covers the frozen
        // picture, the handover and the hiding.
        const auto watch = [&] {
            const unsigned long pixel = screen_pixel(960, 540);
            if (seen.empty() || seen.back() != pixel) seen.push_back(pixel);
            return pixel;
        };
        ASSERT_TRUE(wait_until([&] { return same_colour(watch(), frozen); })) << std::hex << round.capture;
        // Drawn by the host alone: the overlay's own window is not on the screen yet.
        EXPECT_FALSE(gtk_widget_get_mapped(overlay));
        if (round.page_takes_over) {
            // The page draws while the frozen picture still covers the screen, and only show()
            // hands over. The magenta is opaque and matches none of the dimmed captures, so it is
            // compared exactly and proves that the page is what is visible.
            paint_page(page, "#ff00ff");
            host_.show("overlay-0");
            ASSERT_TRUE(wait_until([&] { return watch() == 0xFF00FF; })) << std::hex << round.capture;
        }
        // Also ends a cycle in which the overlay was never shown, so it has to remove the frozen
        // picture by itself.
        host_.hide("overlay-0");
        ASSERT_TRUE(wait_until([&] { return watch() == desktop; })) << std::hex << round.capture;
        for (unsigned long before : earlier) {
            EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [&](unsigned long p) { return same_colour(p, before); }), 0)
                << std::hex << "capture " << round.capture << " showed the earlier " << before;
        }
        // Added after the check, because this round's own picture is expected in its list and is
        // forbidden only from the next round on.
        earlier.push_back(frozen);
    }
}

// A capture read from the screen lies in memory the X server shares with the
// program, and the frozen picture is drawn from there: it must show the same
// pixels, each in its place.
TEST_F(WindowHostTest, TheFrozenPictureOfAScreenCaptureShowsEachPixelInItsPlace) {
    ASSERT_TRUE(host_.create_overlay("overlay-0"));
    const MonitorRect monitor{0, 0, 1920, 1080};
    const unsigned long desktop = screen_pixel(960, 540);
    const auto quadrant = [](int x, int y) -> unsigned long {
        static constexpr unsigned long colours[] = {0xC08040, 0x2060E0, 0x40E020, 0xE0E0E0};
        // The comparisons count as 0 or 1, which numbers the quarters row by row: (1000, 600)
        // gives 1 + 2 * 1 = 3, so 0xE0E0E0.
        return colours[(x >= 960) + 2 * (y >= 540)];
    };
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    X11ScreenService screen;
    // Declared outside the block because the capture must outlive the painted window. It starts as
    // a failure until the screen has been read.
    Result<ScreenCapture> capture = Failure{""};
    {
        // The window exists only inside this block, long enough to be captured. It is gone before
        // its display connection is closed below.
        x11_test::PaintedWindow painted(display, 0, 0, monitor.width, monitor.height);
        painted.paint([&](int x, int y) {
            const unsigned long rgb = quadrant(x, y);
            return x11_test::Rgb{static_cast<std::uint8_t>(rgb >> 16),
                                 static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb)};
        });
        capture = screen.capture_monitors();
    }
    XCloseDisplay(display);
    ASSERT_TRUE(capture.ok());
    ASSERT_EQ(capture.value().buffers.size(), 1u);
    auto pixels = std::make_shared<const CaptureBuffer>(std::move(capture.value().buffers[0]));
    // Checked after the move into the shared buffer, so the address tested is the very one the
    // host will be given.
    ASSERT_TRUE(attached_place_of(pixels->bytes.data(), pixels->bytes.size()))
        << "not drawn from shared memory";
    // The painted window must have left the screen, so that what is read later can only come from
    // the frozen picture.
    ASSERT_TRUE(wait_until([&] { return screen_pixel(960, 540) == desktop; }));

    host_.show_frozen("overlay-0", monitor, pixels);

    // Two opposite corners of each quarter. A picture shifted by a single pixel puts at least one
    // of these points in another quarter or off the picture.
    const std::pair<int, int> points[] = {{0, 0},   {959, 539},  {960, 0},   {1919, 539},
                                          {0, 540}, {959, 1079}, {960, 540}, {1919, 1079}};
    for (const auto& [x, y] : points) {
        const unsigned long expected = dimmed(quadrant(x, y));
        EXPECT_TRUE(wait_until([&] { return same_colour(screen_pixel(x, y), expected); }))
            << x << "," << y << ": " << std::hex << screen_pixel(x, y);
    }
    host_.hide("overlay-0");
    EXPECT_TRUE(wait_until([&] { return screen_pixel(960, 540) == desktop; }));
}

// Shows an overlay over the rect with a page that records its key presses.
WebKitWebView* show_recording_overlay(GtkWindowHost& host, const std::string& label,
                                      const MonitorRect& rect) {
    // gtest's ASSERT macros can only be used in functions that return void, so this helper reports
    // with EXPECT and carries on.
    EXPECT_TRUE(host.create_overlay(label));
    WebKitWebView* page = host.web_view(label);
    EXPECT_TRUE(wait_for_page(page, "quorvelle://app/overlay/overlay.html"));
    // Not the capture key: held down in a test, it repeats into the page.
    EXPECT_TRUE(run_in_page(page, "window.__keys = [];"
                                  "addEventListener('keydown', e => e.key === 'PrintScreen' ||"
                                  " window.__keys.push(e.key), true);"
                                  "return null;"));
    // The key listener is in place before the overlay is shown, so not even the first key can be
    // missed. Focus is left to the caller.
    host.move(label, rect.x, rect.y);
    host.resize(label, rect.width, rect.height);
    host.show(label);
    GtkWidget* overlay = GTK_WIDGET(host.gtk_window(label));
    EXPECT_TRUE(wait_until([&] { return gtk_widget_get_mapped(overlay); }));
    return page;
}

bool keys_become(WebKitWebView* page, const std::string& expected) {
    std::optional<std::string> keys;
    // Keys reach the page asynchronously, so the whole list is polled. It is compared as JSON
    // text, which makes a missing, extra or reordered key a mismatch. The failure is recorded here
    // with the last list read, so callers may ignore the result.
    const bool met = wait_until([&] {
        keys = run_in_page(page, "return window.__keys;");
        return keys == expected;
    });
    if (!met) ADD_FAILURE() << "keys: " << keys.value_or("?") << ", expected " << expected;
    return met;
}

TEST_F(WindowHostTest, TheShownOverlayReceivesTheKeyboard) {
    WebKitWebView* page = show_recording_overlay(host_, "overlay-0", {0, 0, 1920, 1080});
    host_.focus("overlay-0");
    // Keys sent by xdotool go to whichever window has the focus at that moment, so the focus must
    // have arrived first.
    ASSERT_TRUE(wait_until(
        [&] { return gtk_window_has_toplevel_focus(host_.gtk_window("overlay-0")); }));
    ASSERT_TRUE(run_beside_loop("xdotool key Escape key Return"));
    // The page names keys by their DOM names, so the X key Return is expected as Enter.
    keys_become(page, R"(["Escape","Enter"])");
}

TEST_F(WindowHostTest, TheKeyboardFollowsThePointerToAnotherOverlay) {
    WebKitWebView* left = show_recording_overlay(host_, "overlay-0", {0, 0, 960, 1080});
    WebKitWebView* right = show_recording_overlay(host_, "overlay-1", {960, 0, 960, 1080});
    // The pointer is put over the left overlay first, so that its position and the requested focus
    // agree at the start.
    ASSERT_TRUE(run_beside_loop("xdotool mousemove 400 500"));
    host_.focus("overlay-0");
    ASSERT_TRUE(wait_until(
        [&] { return gtk_window_has_toplevel_focus(host_.gtk_window("overlay-0")); }));
    // One command types Escape and then moves the pointer past x = 960. No focus() call follows:
    // the pointer alone has to bring the keyboard to the right overlay.
    ASSERT_TRUE(run_beside_loop("xdotool key Escape mousemove 1400 500"));
    ASSERT_TRUE(wait_until(
        [&] { return gtk_window_has_toplevel_focus(host_.gtk_window("overlay-1")); }));
    ASSERT_TRUE(run_beside_loop("xdotool key Return"));
    keys_become(left, R"(["Escape"])");
    keys_become(right, R"(["Enter"])");
    EXPECT_FALSE(gtk_window_has_toplevel_focus(host_.gtk_window("overlay-0")));
}

TEST_F(WindowHostTest, AnOverlayShownWhileTheShortcutKeyIsDownTakesTheKeyboardAtOnce) {
    // The capture shortcut's key grab holds the keyboard from the key's press
    // to its release, and the overlay shows in between. A key typed right after
    // the release must reach the page even when it comes before the program has
    // seen the release.
    X11ShortcutService shortcuts;
    std::vector<KeyState> delivered;
    shortcuts.set_handler([&](const Shortcut&, KeyState state) { delivered.push_back(state); });
    ASSERT_TRUE(shortcuts.register_shortcut({0, "PrintScreen"}));
    // Pressed without a release, so the key stays down and its grab lasts while the overlay is
    // created, shown and focused.
    ASSERT_TRUE(run_beside_loop("xdotool keydown Print"));
    ASSERT_TRUE(wait_until([&] { return !delivered.empty(); }));
    WebKitWebView* page = show_recording_overlay(host_, "overlay-0", {0, 0, 1920, 1080});
    host_.focus("overlay-0");
    ASSERT_TRUE(wait_until(
        [&] { return gtk_window_has_toplevel_focus(host_.gtk_window("overlay-0")); }));

    // Both in one command, so that Escape follows the release with no turn of the program needed
    // in between.
    ASSERT_TRUE(run_beside_loop("xdotool keyup Print key Escape"));
    keys_become(page, R"(["Escape"])");
    // The release still ends the shortcut's hold.
    ASSERT_TRUE(wait_until([&] { return delivered.size() == 2; }));
    // Exactly one press and one release: a key that repeats while it is held must not be delivered
    // as further presses.
    EXPECT_EQ(delivered, (std::vector<KeyState>{KeyState::Pressed, KeyState::Released}));
}

// A primary-button press as GDK delivers it to the web view at (x, y) of the page.
// (Real pointer input into window-manager frames does not arrive in the tests'
// Xvfb session, so the press is handed to GTK directly.)
void press_in_page(WebKitWebView* view, int x, int y) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(view));
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    // Freeing the event also drops its reference to the window, so the event needs one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(surface));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    // Changes x and y in place from the web view's coordinates to those of its toplevel window.
    gtk_widget_translate_coordinates(GTK_WIDGET(view), gtk_widget_get_toplevel(GTK_WIDGET(view)),
                                     x, y, &x, &y);
    int window_x = 0, window_y = 0;
    gdk_window_get_origin(surface, &window_x, &window_y);
    event->button.x = x;
    event->button.y = y;
    // Root coordinates are the window's origin plus the place inside it: for an origin of 750,295
    // and a press at 100,20 they are 850,315.
    event->button.x_root = window_x + x;
    event->button.y_root = window_y + y;
    event->button.button = GDK_BUTTON_PRIMARY;
    // An event made by hand has no device, so it gets the seat's pointer, as a real press would
    // have.
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(
                                    gdk_window_get_display(surface))));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

TEST_F(WindowHostTest, APressOnTheDragRegionLetsTheWindowManagerMoveTheMainWindow) {
    host_.create_main_window();
    GtkWindow* main = host_.gtk_window("main");
    WebKitWebView* page = host_.web_view("main");
    ASSERT_TRUE(wait_for_page(page, "quorvelle://app/main/index.html"));
    // The page's title bar stands in: 40 px high, a button at its right end.
    ASSERT_TRUE(run_in_page(page,
                            "const bar = document.createElement('div');"
                            "bar.dataset.dragRegion = '';"
                            "bar.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:40px;z-index:99999';"
                            "const button = document.createElement('button');"
                            "button.style.cssText = 'position:absolute;right:0;top:0;width:40px;height:40px';"
                            "bar.append(button); document.body.append(bar); return null;"));
    host_.show("main");
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
    const XGeometry start = centred_main_window();
    // The pointer positions below are computed from this start, so the window must have settled
    // there first.
    ASSERT_TRUE(wait_until([&] { return on_screen(main) == start; })) << on_screen(main);

    // On the button: no move. The window manager would follow the pointer at once.
    ASSERT_TRUE(run_beside_loop("xdotool mousemove " + std::to_string(start.x + 400) + " " +
                                std::to_string(start.y + 20)));
    // The window is 420 px wide and the button covers its last 40, so x = 400 lies in the middle
    // of the button, and y = 20 halfway down the bar.
    press_in_page(page, 400, 20);
    run_in_page(page, "return null;");  // the hit test has been answered after this
    ASSERT_TRUE(run_beside_loop("xdotool mousemove_relative 50 50"));
    // This wait is meant to run out: half a second passes in which the window must not leave its
    // place, although the pointer moved by 50,50.
    EXPECT_FALSE(wait_until([&] { return !(on_screen(main) == start); },
                            std::chrono::milliseconds(500)));

    // On the bar: the window manager moves the window with the pointer.
    ASSERT_TRUE(run_beside_loop("xdotool mousemove " + std::to_string(start.x + 100) + " " +
                                std::to_string(start.y + 20)));
    press_in_page(page, 100, 20);
    run_in_page(page, "return null;");
    ASSERT_TRUE(run_beside_loop("xdotool mousemove_relative 150 80"));
    // The window has to follow the pointer by the same distance. From 750,295 it should arrive at
    // 900,375.
    EXPECT_TRUE(wait_until([&] {
        const auto now = on_screen(main);
        return now.x == start.x + 150 && now.y == start.y + 80;
    })) << on_screen(main);
    // The press was handed to GTK only, so no real release would ever follow. This click supplies
    // one and ends the window manager's move.
    run_beside_loop("xdotool click 1");
}

TEST_F(WindowHostTest, QuitEndsTheLoopWithTheStatus) {
    EXPECT_TRUE(host_.quit(0));
    // The status arrives through the callback given to the host. The optional starts empty, so a
    // status of 0 can be told from a callback that never ran.
    ASSERT_TRUE(wait_until([&] { return quit_status_.has_value(); }));
    EXPECT_EQ(quit_status_, 0);
}

}  // namespace
}  // namespace quorvelle::linux_host

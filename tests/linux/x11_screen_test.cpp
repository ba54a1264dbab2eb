// The X11 screen service against real X servers: the session's Xvfb (24-bit,
// MIT-SHM, RandR) and private ones for a 16-bit screen and one without MIT-SHM.
#include "platform/linux/x11_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <sstream>

#include "platform/linux/x11_screen_reader.hpp"
#include "x11_test_support.hpp"

namespace quorvelle::linux_host {
namespace {

using x11_test::first_difference;
using x11_test::PaintedWindow;
using x11_test::PrivateXServer;
using x11_test::Rgb;

using Pattern = std::function<Rgb(int, int)>;  // desktop x, y -> colour

// Distinct values in every channel across a large area, so an offset, a swapped
// channel or a flipped row shows up.
Rgb gradient(int x, int y) {
    // The casts keep each sum modulo 256, and * binds tighter than ^. At (100, 50) red is 750 -
    // 512 = 238, green is 150 ^ 100 = 242 and blue is 361 - 256 = 105.
    return {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 3 ^ x),
            static_cast<std::uint8_t>(x + y * 5 + 11)};
}
// A second picture to repaint with, so that pixels left from the first one show up. At (0, 0)
// gradient gives red 0, green 0, blue 11, and this one gives 255, 0, 0.
Rgb other_gradient(int x, int y) {
    return {static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(x * y),
            static_cast<std::uint8_t>(y * 9)};
}

// The bytes a correct capture of rect must hold: rows from the top with no padding between them.
// The pattern is asked in desktop coordinates, so a monitor at (1200, 300) starts with
// pattern(1200, 300).
std::vector<std::uint8_t> expected_bgra(const MonitorRect& rect, const Pattern& pattern) {
    std::vector<std::uint8_t> bytes;
    // The cast makes the whole product a size_t; a 1920x1080 monitor needs 8,294,400 bytes.
    bytes.reserve(static_cast<std::size_t>(rect.width) * rect.height * 4);
    // Without the cast the sum would be unsigned, and a negative y would then compare as a huge
    // number.
    for (int y = rect.y; y < rect.y + static_cast<int>(rect.height); ++y)
        for (int x = rect.x; x < rect.x + static_cast<int>(rect.width); ++x) {
            Rgb c = pattern(x, y);
            bytes.insert(bytes.end(), {c.blue, c.green, c.red, 255});
        }
    return bytes;
}

void expect_matches(const ScreenCapture& capture, const Pattern& pattern) {
    // Guards the indexing of rects below. A failed ASSERT leaves only this helper, so the calling
    // test goes on.
    ASSERT_EQ(capture.buffers.size(), capture.rects.size());
    for (std::size_t i = 0; i < capture.buffers.size(); ++i) {
        const CaptureBuffer& buffer = capture.buffers[i];
        const MonitorRect& rect = capture.rects[i];
        EXPECT_EQ(buffer.width, rect.width);
        EXPECT_EQ(buffer.height, rect.height);
        auto difference = first_difference(buffer.bytes, expected_bgra(rect, pattern));
        // The message is built only on failure, when difference holds a value. Its pixel position
        // counts from the monitor's corner: at width 1920, byte 7690 is pixel 1922, so column 2 of
        // row 1.
        EXPECT_FALSE(difference) << "monitor " << i << " differs at byte " << *difference
                                 << " (pixel " << *difference / 4 % rect.width << ", "
                                 << *difference / 4 / rect.width << ")";
    }
}

struct DisplayCloser {
    // unique_ptr skips its deleter for a null pointer, so a failed open never gets here.
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr open_display() {
    // A null name makes Xlib read DISPLAY at this moment, which is why tests with a private server
    // start it before they call this.
    DisplayPtr display(XOpenDisplay(nullptr));
    // ASSERT macros work only in functions returning void; an exception ends the test from here,
    // and GoogleTest reports it as a failure.
    if (!display) throw std::runtime_error("no X display");
    return display;
}

// Covers the whole screen with the pattern.
std::unique_ptr<PaintedWindow> cover_screen(Display* display, const Pattern& pattern) {
    const int screen = DefaultScreen(display);
    auto window = std::make_unique<PaintedWindow>(display, 0, 0, DisplayWidth(display, screen),
                                                  DisplayHeight(display, screen));
    window->paint(pattern);
    // Callers declare the window after the display, so it is destroyed before the connection
    // closes.
    return window;
}

// Returns what the command writes to standard output. The exit status is dropped, and a pipe that
// cannot be opened gives an empty string, so callers check the effect instead.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char chunk[512];
    while (pipe && fgets(chunk, sizeof chunk, pipe)) output += chunk;
    if (pipe) pclose(pipe);
    return output;
}

// The active monitors as the xrandr tool lists them, e.g. " 0: +*screen 1920/508x1080/286+0+0  screen".
std::vector<MonitorRect> xrandr_monitors() {
    std::vector<MonitorRect> rects;
    std::istringstream lines(run("xrandr --listactivemonitors"));
    std::string line;
    while (std::getline(lines, line)) {
        unsigned width, height;
        int x, y;
        auto at = line.find(": ");
        if (at == std::string::npos) continue;
        // Skips the monitor's name: in the example above, the first space after "+*screen" leaves
        // "1920/508x1080/286+0+0  screen". A heading such as "Monitors: 1" has no further space,
        // so npos + 1 wraps to 0 and the whole line is kept, which sscanf then rejects.
        auto geometry = line.substr(line.find(' ', at + 2) + 1);
        // %*u reads the millimetre sizes without storing or counting them, so a full match returns
        // 4.
        if (std::sscanf(geometry.c_str(), "%u/%*ux%u/%*u+%d+%d", &width, &height, &x, &y) == 4)
            rects.push_back({x, y, width, height});
    }
    return rects;
}

TEST(X11ScreenService, CapturesTheScreenExactlyAsBgraTopRowFirst) {
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    X11ScreenService service;

    auto capture = service.capture_monitors();

    ASSERT_TRUE(capture.ok()) << capture.failure().description;
    // The xrandr tool is a second source for the rectangles, and comparing vectors checks their
    // order too.
    EXPECT_EQ(capture.value().rects, xrandr_monitors());
    ASSERT_EQ(capture.value().buffers.size(), 1u);
    EXPECT_EQ(capture.value().rects[0], (MonitorRect{0, 0, 1920, 1080}));
    expect_matches(capture.value(), gradient);
}

TEST(X11ScreenService, ASecondCaptureShowsTheNewPixels) {
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    X11ScreenService service;
    // The first capture is a temporary, gone at the end of this statement, so nothing holds its
    // pixels when the next one is taken.
    ASSERT_TRUE(service.capture_monitors().ok());

    window->paint(other_gradient);
    auto again = service.capture_monitors();

    ASSERT_TRUE(again.ok());
    ASSERT_EQ(again.value().buffers.size(), 1u);
    expect_matches(again.value(), other_gradient);
}

// A capture may hold the very memory the screen was read into: later captures
// must not write over one still held, and one held past the service stays whole.
TEST(X11ScreenService, AHeldCaptureKeepsItsPixelsThroughLaterCapturesAndTheServicesEnd) {
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    auto service = std::make_unique<X11ScreenService>();
    auto held = service->capture_monitors();
    ASSERT_TRUE(held.ok());

    window->paint(other_gradient);
    {
        // Taken while held is still alive, and released at the end of this block so that the next
        // capture can reuse its memory.
        auto dropped = service->capture_monitors();
        ASSERT_TRUE(dropped.ok());
        expect_matches(dropped.value(), other_gradient);
        expect_matches(held.value(), gradient);
    }
    window->paint(gradient);
    auto reused = service->capture_monitors();  // may land where the dropped one was
    ASSERT_TRUE(reused.ok());
    window->paint(other_gradient);
    // Waits until the server has handled the repaint, so a capture that still followed the screen
    // would show the new pattern below.
    XSync(display.get(), False);
    service.reset();

    expect_matches(held.value(), gradient);
    expect_matches(reused.value(), gradient);
}

TEST(X11ScreenService, CapturesFromSeveralThreadsAtOnce) {
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    X11ScreenService service;

    // Declared after the service on purpose: if an ASSERT returns early, the futures' destructors
    // wait for their threads before the service is destroyed.
    std::vector<std::future<Result<ScreenCapture>>> captures;
    for (int i = 0; i < 4; ++i)
        captures.push_back(std::async(std::launch::async, [&] { return service.capture_monitors(); }));

    for (auto& capture : captures) {
        auto result = capture.get();
        ASSERT_TRUE(result.ok());
        expect_matches(result.value(), gradient);
    }
}

// Two extra RandR monitors splitting the screen, as with two monitors side by
// side (the server keeps its own monitor for the whole screen as well).
class X11SplitMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        // A monitor left over from elsewhere would upset the counts and the order the tests
        // expect.
        ASSERT_EQ(xrandr_monitors().size(), 1u);
        // The geometry is width/mm x height/mm + x + y. The left monitor covers columns 0 to 1199,
        // the right one columns 1200 to 1919 and rows 300 to 899.
        run("xrandr --setmonitor x11-test-left 1200/300x1080/270+0+0 none");
        run("xrandr --setmonitor x11-test-right 720/180x600/150+1200+300 none");
    }
    // GoogleTest runs this even after a failed SetUp or test body, and the semicolon lets the
    // second deletion run whatever the first one returns.
    void TearDown() override {
        run("xrandr --delmonitor x11-test-left; xrandr --delmonitor x11-test-right");
        EXPECT_EQ(xrandr_monitors().size(), 1u);
    }
};

TEST_F(X11SplitMonitors, EachMonitorIsCapturedAtItsOwnPlaceInTheServersOrder) {
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    X11ScreenService service;

    auto count = service.count_monitors();
    auto capture = service.capture_monitors();

    ASSERT_TRUE(count.ok());
    // The server's own monitor for the whole screen, plus the two from SetUp.
    EXPECT_EQ(count.value(), 3u);
    ASSERT_TRUE(capture.ok());
    const auto listed = xrandr_monitors();
    EXPECT_EQ(capture.value().rects, listed);
    EXPECT_NE(std::ranges::find(listed, MonitorRect{1200, 300, 720, 600}), listed.end());
    expect_matches(capture.value(), gradient);
}

TEST_F(X11SplitMonitors, AMonitorReachingPastTheScreenIsLeftOut) {
    // The right monitor is set up again lower down under the same name, so TearDown still removes
    // it. Its rows run from 600 to 1200, past the screen's 1080.
    run("xrandr --delmonitor x11-test-right");
    run("xrandr --setmonitor x11-test-right 720/180x600/150+1200+600 none");  // ends at y 1200
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    X11ScreenService service;

    auto capture = service.capture_monitors();

    ASSERT_TRUE(capture.ok());
    auto readable = xrandr_monitors();
    ASSERT_EQ(readable.size(), 3u);
    // Exactly one removal proves that the server does list this monitor, so its absence from the
    // capture is the service's doing.
    ASSERT_EQ(std::erase(readable, MonitorRect{1200, 600, 720, 600}), 1u);
    EXPECT_EQ(capture.value().rects, readable);
    expect_matches(capture.value(), gradient);
}

TEST(X11ScreenServiceOtherServers, ReadsWithoutSharedMemory) {
    PrivateXServer server("640x480x24", {"-extension", "MIT-SHM"});
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    X11ScreenService service;

    auto capture = service.capture_monitors();
    // Repainting before the first capture is checked also shows that its pixels do not change with
    // the screen.
    window->paint(other_gradient);
    auto again = service.capture_monitors();

    ASSERT_TRUE(capture.ok()) << capture.failure().description;
    EXPECT_EQ(capture.value().rects, (std::vector<MonitorRect>{{0, 0, 640, 480}}));
    expect_matches(capture.value(), gradient);
    ASSERT_TRUE(again.ok());
    expect_matches(again.value(), other_gradient);
}

TEST(X11ScreenServiceOtherServers, WithoutRandRTheWholeScreenIsOneMonitor) {
    PrivateXServer server("800x600x24", {"-extension", "RANDR"});
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    X11ScreenService service;

    auto capture = service.capture_monitors();

    ASSERT_TRUE(capture.ok()) << capture.failure().description;
    // Written out rather than taken from xrandr, which needs the extension this server lacks.
    EXPECT_EQ(capture.value().rects, (std::vector<MonitorRect>{{0, 0, 800, 600}}));
    expect_matches(capture.value(), gradient);
}

TEST(X11ScreenServiceOtherServers, ReadsASixteenBitScreen) {
    PrivateXServer server("640x480x16");
    auto display = open_display();
    // Full and empty channels only: exact at any channel width.
    const Pattern stripes = [](int x, int y) {
        // Diagonal steps of eight colours, with bit 0 for red, bit 1 for green and bit 2 for blue.
        // At (40, 20) the code is 3 + 2 = 5, so red and blue are full and green is empty.
        int code = (x / 13 + y / 7) % 8;
        return Rgb{static_cast<std::uint8_t>(code & 1 ? 255 : 0),
                   static_cast<std::uint8_t>(code & 2 ? 255 : 0),
                   static_cast<std::uint8_t>(code & 4 ? 255 : 0)};
    };
    auto window = cover_screen(display.get(), stripes);
    X11ScreenService service;

    auto capture = service.capture_monitors();

    ASSERT_TRUE(capture.ok()) << capture.failure().description;
    EXPECT_EQ(capture.value().rects, (std::vector<MonitorRect>{{0, 0, 640, 480}}));
    expect_matches(capture.value(), stripes);
}

TEST(X11ScreenServiceOtherServers, WithoutAnXServerEnumerationFailsWithTheReason) {
    const char* previous = std::getenv("DISPLAY");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string saved = previous ? previous : "";
    setenv("DISPLAY", ":4711", 1);
    X11ScreenService service;

    auto capture = service.capture_monitors();
    auto count = service.count_monitors();
    // Restored before the first ASSERT, since a failure there would leave the test with DISPLAY
    // still pointing at no server.
    setenv("DISPLAY", saved.c_str(), 1);

    ASSERT_FALSE(capture.ok());
    EXPECT_NE(capture.failure().description.find(":4711"), std::string::npos);
    EXPECT_FALSE(count.ok());
}

}  // namespace
}  // namespace quorvelle::linux_host

namespace quorvelle::linux_host {
namespace {

TEST(X11ScreenReader, KeepsReadingThroughSharedMemoryAsTheSegmentGrows) {
    auto display = open_display();
    auto window = cover_screen(display.get(), gradient);
    // The reader gets its own connection, declared before it so that the connection outlives it.
    auto reader_display = open_display();
    X11ScreenReader reader(reader_display.get());

    // As BGRA these take 20,000, then 8,294,400, then 38,400 bytes: the second outgrows the first,
    // and the third is small again and ends at the screen's bottom right corner.
    for (const MonitorRect rect : {MonitorRect{10, 20, 100, 50}, MonitorRect{0, 0, 1920, 1080},
                                   MonitorRect{1800, 1000, 120, 80}}) {
        auto buffer = reader.read(rect);
        ASSERT_TRUE(buffer);
        EXPECT_FALSE(first_difference(buffer->bytes, expected_bgra(rect, gradient)));
        // Correct pixels alone would not reveal a switch to reading without shared memory, so this
        // is checked after each read.
        EXPECT_TRUE(reader.uses_shared_memory());
    }
}

}  // namespace
}  // namespace quorvelle::linux_host

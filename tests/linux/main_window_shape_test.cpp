// The main window's rounded corners on a screen without a compositing manager
// (the test session runs none): the desktop shows through them, where a
// transparent window would show black.
#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/gtk_window_host.hpp"
#include "support/web_view_harness.hpp"

// Xlib last: its macros (None, Bool) clash with names in the headers above.
#include <gdk/gdkx.h>
#include <X11/Xutil.h>

namespace quorvelle::linux_host {
namespace {

using quorvelle::testing::wait_for_page;
using quorvelle::testing::wait_until;

constexpr unsigned long kDesktop = 0x00c000;  // the root window's colour here

unsigned long screen_pixel(Display* x, int left, int top) {
    XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

TEST(MainWindowShape, TheCornersShowTheDesktopWithoutACompositor) {
    quorvelle::testing::use_gtk_main_loop();
    ASSERT_FALSE(gdk_screen_is_composited(gdk_screen_get_default())) << "needs a screen without a compositor";
    Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XSetWindowBackground(x, DefaultRootWindow(x), kDesktop);
    XClearWindow(x, DefaultRootWindow(x));
    XSync(x, False);
    const std::shared_ptr<void> default_background(nullptr, [x](void*) {
        XSetWindowBackgroundPixmap(x, DefaultRootWindow(x), 0);  // the default background
        XClearWindow(x, DefaultRootWindow(x));
        XSync(x, False);
    });

    GtkWindowHost host({std::nullopt, nullptr, std::nullopt});
    host.create_main_window();
    ASSERT_TRUE(wait_for_page(host.web_view("main"), "quorvelle://app/main/index.html"));
    host.show("main");
    GtkWidget* window = GTK_WIDGET(host.gtk_window("main"));
    const int width = 420;
    const int height = 490;
    // Where the window lies, read again until it is on the screen: its middle no
    // longer shows the desktop (the window manager may still move it once mapped).
    int left = 0, top = 0;
    ASSERT_TRUE(wait_until([&] {
        if (!gtk_widget_get_mapped(window)) return false;
        gdk_window_get_origin(gtk_widget_get_window(window), &left, &top);
        return screen_pixel(x, left + width / 2, top + height / 2) != kDesktop;
    }));

    struct Case {
        int dx, dy;
        bool desktop;
    };
    const Case cases[] = {
        {1, 1, true}, {width - 2, 1, true}, {1, height - 2, true}, {width - 2, height - 2, true},
        {4, height / 2, false}, {width / 2, 1, false}, {26, 26, false},
    };
    // The window manager may still settle the window after it first shows: read
    // its place and the screen again until they agree or the wait runs out.
    wait_until([&] {
        gdk_window_get_origin(gtk_widget_get_window(window), &left, &top);
        for (const Case& c : cases) {
            if ((screen_pixel(x, left + c.dx, top + c.dy) == kDesktop) != c.desktop) return false;
        }
        return true;
    });
    for (const Case& c : cases) {
        const unsigned long pixel = screen_pixel(x, left + c.dx, top + c.dy);
        EXPECT_EQ(pixel == kDesktop, c.desktop) << "at " << c.dx << "," << c.dy << ": " << std::hex << pixel;
    }
}

}  // namespace
}  // namespace quorvelle::linux_host

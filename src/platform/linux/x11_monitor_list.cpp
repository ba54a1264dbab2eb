/*
 * Builds the list of monitor rects by asking RandR for its monitor objects. The extension's
 * version is checked first, and a server too old for them gives one rect spanning the screen
 * without that request. A refused request becomes a Failure, while an answer with no usable
 * monitor falls back to the same single rect.
 */
#include "platform/linux/x11_monitor_list.hpp"

#include <X11/extensions/Xrandr.h>

#include "platform/linux/x11_error_trap.hpp"

namespace quorvelle::linux_host {
namespace {

// RandR 1.5 introduced monitor objects.
bool has_randr_monitors(Display* display) {
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &event_base, &error_base) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
}

MonitorRect whole_screen(Display* display) {
    const int screen = DefaultScreen(display);
    return {0, 0, static_cast<std::uint32_t>(DisplayWidth(display, screen)),
            static_cast<std::uint32_t>(DisplayHeight(display, screen))};
}

}  // namespace

Result<std::vector<MonitorRect>> list_monitors(Display* display) {
    if (!has_randr_monitors(display)) return std::vector{whole_screen(display)};

    X11ErrorTrap trap(display);
    int count = 0;
    // True asks for active monitors only. On failure Xlib can set count to -1, hence the test for
    // a negative count below.
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    const int error = trap.sync_and_take_error();
    if (count < 0 || error != 0) {
        if (monitors) XRRFreeMonitors(monitors);
        return Failure{"o servidor X recusou a lista de monitores (XRRGetMonitors, erro X " +
                       std::to_string(error) + ")"};
    }
    std::vector<MonitorRect> rects;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        // Skipped before the casts, since a negative size would turn into a huge unsigned one.
        if (monitor.width <= 0 || monitor.height <= 0) continue;
        rects.push_back({monitor.x, monitor.y, static_cast<std::uint32_t>(monitor.width),
                         static_cast<std::uint32_t>(monitor.height)});
    }
    if (monitors) XRRFreeMonitors(monitors);
    if (rects.empty()) rects.push_back(whole_screen(display));
    return rects;
}

}  // namespace quorvelle::linux_host

/*
 * Captures the screens by listing the monitors, then running each capture way over that list until
 * one succeeds. The standard ways are the compositor's screen copy, then the portal. Capturing and
 * counting share one mutex, held during the listing and the whole capture, so a slow capture also
 * delays a count. An empty monitor list makes a successful, empty capture.
 */
#include "platform/linux/wayland_screen.hpp"

#include <gdk/gdk.h>

#include "platform/linux/portal_screenshot.hpp"
#include "platform/linux/wayland_screencopy.hpp"

namespace quorvelle::linux_host {

Result<std::vector<LayoutMonitor>> gdk_layout_monitors() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return Failure{"no display"};
    std::vector<LayoutMonitor> monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        const int scale = gdk_monitor_get_scale_factor(monitor);
        // A monitor without a usable area is left out, so positions in the result can differ from
        // GDK's monitor numbers.
        if (area.width <= 0 || area.height <= 0 || scale <= 0) continue;
        // Logical size first, then physical: 1280x720 at scale 2 is stored with 2560x1440.
        monitors.push_back(LayoutMonitor{area.x, area.y, static_cast<std::uint32_t>(area.width),
                                         static_cast<std::uint32_t>(area.height),
                                         static_cast<std::uint32_t>(area.width * scale),
                                         static_cast<std::uint32_t>(area.height * scale)});
    }
    return monitors;
}

Result<ScreenCapture> capture_monitors_with_portal(const std::vector<LayoutMonitor>& monitors) {
    // Without the portal's picture no monitor can be read: its reason is the failure's.
    auto screenshot = take_portal_screenshot();
    if (!screenshot.ok()) return screenshot.failure();
    return split_layout_screenshot(screenshot.value(), monitors);
}

std::vector<MonitorCapture> wayland_capture_ways() {
    // The lambda lets the timeout's default argument apply, which a plain function pointer would
    // lose.
    return {[](const std::vector<LayoutMonitor>& monitors) { return capture_outputs_with_screencopy(monitors); },
            capture_monitors_with_portal};
}

WaylandScreenService::WaylandScreenService(MonitorLister list_monitors, std::vector<MonitorCapture> ways)
    : list_monitors_(std::move(list_monitors)), ways_(std::move(ways)) {}

Result<ScreenCapture> WaylandScreenService::capture_monitors() {
    std::lock_guard lock(mutex_);
    auto monitors = list_monitors_();
    if (!monitors.ok()) return monitors.failure();
    if (monitors.value().empty()) return ScreenCapture{};
    // This failure is returned only when ways_ is empty; otherwise each attempt overwrites it.
    Result<ScreenCapture> captured = Failure{"no way to read the screen"};
    for (const MonitorCapture& way : ways_) {
        captured = way(monitors.value());
        if (captured.ok()) break;
    }
    return captured;
}

Result<std::size_t> WaylandScreenService::count_monitors() {
    std::lock_guard lock(mutex_);
    auto monitors = list_monitors_();
    if (!monitors.ok()) return monitors.failure();
    return monitors.value().size();
}

}  // namespace quorvelle::linux_host

/*
 * Combines a list of monitors with one portal picture of the whole layout. Both service calls take
 * the mutex and ask the injected lister for the current monitors; a capture then takes the
 * screenshot and has it cut up by that list. Nothing is cached between calls, so a changed layout
 * shows on the next one.
 */
#include "platform/linux/portal_screen.hpp"

#include <gdk/gdk.h>

#include "platform/linux/portal_screenshot.hpp"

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
        // A monitor without area or scale is left out, so the unsigned conversions below start
        // from positive values.
        if (area.width <= 0 || area.height <= 0 || scale <= 0) continue;
        // Width and height are multiplied by the scale: 1920 by 1080 at scale 2 gives 3840 by 2160
        // physical, while the position stays in layout units.
        monitors.push_back(LayoutMonitor{area.x, area.y, static_cast<std::uint32_t>(area.width),
                                         static_cast<std::uint32_t>(area.height),
                                         static_cast<std::uint32_t>(area.width * scale),
                                         static_cast<std::uint32_t>(area.height * scale)});
    }
    return monitors;
}

PortalScreenService::PortalScreenService(MonitorLister list_monitors) : list_monitors_(std::move(list_monitors)) {}

Result<ScreenCapture> PortalScreenService::capture_monitors() {
    std::lock_guard lock(mutex_);
    auto monitors = list_monitors_();
    if (!monitors.ok()) return monitors.failure();
    // Having no monitors is a success with an empty capture, and the portal is not asked.
    if (monitors.value().empty()) return ScreenCapture{};
    // Without the portal's picture no monitor can be read: its reason is the failure's.
    auto screenshot = take_portal_screenshot();
    if (!screenshot.ok()) return screenshot.failure();
    return split_layout_screenshot(screenshot.value(), monitors.value());
}

Result<std::size_t> PortalScreenService::count_monitors() {
    std::lock_guard lock(mutex_);
    auto monitors = list_monitors_();
    if (!monitors.ok()) return monitors.failure();
    return monitors.value().size();
}

}  // namespace quorvelle::linux_host

// The screen service in a Wayland session, where no program reads the screen
// directly. Each way of capturing is tried in turn: on wlroots desktops (sway
// and the like) the compositor's screen copy gives every output at its own
// physical pixels; elsewhere (GNOME, KDE Plasma) the desktop portal's single
// screenshot of the layout is split into one capture per monitor.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "capture/layout_screenshot.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

// The monitors as GDK reports them: place and size in layout coordinates and
// the physical size from the monitor's scale factor. Main loop only.
Result<std::vector<LayoutMonitor>> gdk_layout_monitors();

// One way of capturing the monitors; blocks the calling thread, which is not
// the main loop's.
using MonitorCapture = std::function<Result<ScreenCapture>(const std::vector<LayoutMonitor>&)>;

// The desktop portal's screenshot of the whole layout, split per monitor.
Result<ScreenCapture> capture_monitors_with_portal(const std::vector<LayoutMonitor>& monitors);

// Every way of capturing a Wayland session offers, the most exact first.
std::vector<MonitorCapture> wayland_capture_ways();

class WaylandScreenService : public ScreenService {
public:
    // Lists the monitors in the order the program numbers them; called on the
    // capturing thread (it hands work to the main loop itself where it must).
    using MonitorLister = std::function<Result<std::vector<LayoutMonitor>>()>;

    // `ways` are tried in order until one succeeds; when none does, the last
    // one's failure is the capture's.
    WaylandScreenService(MonitorLister list_monitors, std::vector<MonitorCapture> ways);

    // Calls run one at a time, each on a thread that is not the main loop's.
    Result<ScreenCapture> capture_monitors() override;
    Result<std::size_t> count_monitors() override;

private:
    std::mutex mutex_;
    MonitorLister list_monitors_;
    std::vector<MonitorCapture> ways_;
};

}  // namespace quorvelle::linux_host

// The screen service in a Wayland session: one screenshot of the whole layout
// through the desktop portal, split into one capture per monitor at the
// monitor's own physical size.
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

class PortalScreenService : public ScreenService {
public:
    // Lists the monitors in the order the program numbers them; called on the
    // capturing thread (it hands work to the main loop itself where it must).
    using MonitorLister = std::function<Result<std::vector<LayoutMonitor>>()>;

    explicit PortalScreenService(MonitorLister list_monitors);

    // Calls run one at a time, each on a thread that is not the main loop's.
    Result<ScreenCapture> capture_monitors() override;
    Result<std::size_t> count_monitors() override;

private:
    std::mutex mutex_;
    MonitorLister list_monitors_;
};

}  // namespace quorvelle::linux_host

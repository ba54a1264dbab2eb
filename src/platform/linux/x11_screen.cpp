/*
 * Captures or counts the monitors over one X connection that is opened on demand and reused. Both
 * public calls hold the mutex from obtaining the connection until their result is ready, since
 * connection() itself takes no lock. A capture lists the monitors afresh, then reads them one
 * after another.
 */
#include "platform/linux/x11_screen.hpp"

#include "platform/linux/x11_monitor_list.hpp"
#include "platform/linux/x11_screen_connection.hpp"

namespace quorvelle::linux_host {

// Defined here because destroying the unique_ptr needs the complete X11ScreenConnection, which the
// header only forward-declares.
X11ScreenService::X11ScreenService() = default;
X11ScreenService::~X11ScreenService() = default;

Result<X11ScreenConnection*> X11ScreenService::connection() {
    if (!connection_) {
        auto opened = X11ScreenConnection::open();
        // A failed open leaves connection_ empty, so the next call tries again.
        if (!opened.ok()) return opened.failure();
        connection_ = std::move(opened.value());
    }
    return connection_.get();
}

Result<ScreenCapture> X11ScreenService::capture_monitors() {
    std::lock_guard lock(mutex_);
    auto open = connection();
    if (!open.ok()) return open.failure();
    X11ScreenConnection& connection = *open.value();

    auto monitors = list_monitors(connection.display());
    if (!monitors.ok()) return monitors.failure();

    ScreenCapture capture;
    for (const MonitorRect& rect : monitors.value()) {
        auto buffer = connection.reader().read(rect);
        if (!buffer) continue;  // a monitor that cannot be read is left out
        // Both lists grow together, so buffers[i] holds the pixels of rects[i].
        capture.buffers.push_back(std::move(*buffer));
        capture.rects.push_back(rect);
    }
    connection.reader().drop_unused_segments();
    return capture;
}

Result<std::size_t> X11ScreenService::count_monitors() {
    std::lock_guard lock(mutex_);
    auto open = connection();
    if (!open.ok()) return open.failure();
    auto monitors = list_monitors(open.value()->display());
    if (!monitors.ok()) return monitors.failure();
    return monitors.value().size();
}

}  // namespace quorvelle::linux_host

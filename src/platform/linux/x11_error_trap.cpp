#include "platform/linux/x11_error_trap.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace quorvelle::linux_host {
namespace {

// Xlib has one error handler for the whole process. Ours records errors of the
// trapped displays and hands every other error to the handler it replaced. GDK
// swaps in its own handler while its error traps are pushed and restores ours
// afterwards; its handler ignores displays GDK did not open, so an error that
// lands in that moment is merely not recorded, and the caller still sees the
// failed request's return value.
std::mutex traps_mutex;
std::vector<X11ErrorTrap*> active_traps;
XErrorHandler handler_before_ours = nullptr;

int record_error(Display* display, XErrorEvent* event) {
    XErrorHandler forward = nullptr;
    {
        std::lock_guard lock(traps_mutex);
        auto trap = std::ranges::find(active_traps, display, &X11ErrorTrap::display);
        if (trap != active_traps.end()) {
            (*trap)->record(event->error_code);
            return 0;
        }
        forward = handler_before_ours;
    }
    return forward ? forward(display, event) : 0;
}

// Waits for the server to handle every request sent so far, unless its last
// reply already said so: each sync is a round trip, and a capture makes several
// traps whose last request waited for a reply anyway.
void settle(Display* display) {
    if (LastKnownRequestProcessed(display) + 1 != XNextRequest(display)) XSync(display, False);
}

// Puts our handler in place unless it already is.
void install_handler() {
    XErrorHandler previous = XSetErrorHandler(record_error);
    if (previous != record_error) handler_before_ours = previous;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
    std::lock_guard lock(traps_mutex);
    install_handler();
    active_traps.push_back(this);
}

X11ErrorTrap::~X11ErrorTrap() {
    settle(display_);
    std::lock_guard lock(traps_mutex);
    std::erase(active_traps, this);
}

int X11ErrorTrap::sync_and_take_error() {
    settle(display_);
    std::lock_guard lock(traps_mutex);
    return std::exchange(first_error_, 0);
}

void X11ErrorTrap::record(int error_code) {
    if (first_error_ == 0) first_error_ = error_code;
}

}  // namespace quorvelle::linux_host

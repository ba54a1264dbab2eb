// Catches the X protocol errors of one private X connection (not GDK's), so a
// failed request is seen by the code that made it instead of ending the process.
#pragma once

#include <X11/Xlib.h>

namespace quorvelle::linux_host {

// While an X11ErrorTrap for a display exists, protocol errors on that display are
// recorded in it; errors on every other display go to the handler that was in
// place before (GDK's, or Xlib's default). Only one trap per display at a time;
// the display must not be used by another thread meanwhile.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far, then returns
    // the code of the first error since the trap was made or last checked (0 when
    // none), and forgets it.
    int sync_and_take_error();

    // Records an error reported for this trap's display (called by the handler).
    void record(int error_code);
    Display* display() const { return display_; }

private:
    Display* display_;
    int first_error_ = 0;
};

}  // namespace quorvelle::linux_host

// The screen service's own X connection and the reader that lives on it.
#pragma once

#include "platform/services.hpp"

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "platform/linux/x11_screen_reader.hpp"

namespace quorvelle::linux_host {

class X11ScreenConnection {
public:
    // Opens the display named by $DISPLAY; a Failure naming it when that fails.
    static Result<std::unique_ptr<X11ScreenConnection>> open();

    Display* display() const { return display_.get(); }
    X11ScreenReader& reader() { return reader_; }

private:
    explicit X11ScreenConnection(Display* display);

    struct DisplayCloser {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    // Declared first so it closes last, after the reader has let go of it.
    std::unique_ptr<Display, DisplayCloser> display_;
    X11ScreenReader reader_;
};

}  // namespace quorvelle::linux_host

#include "platform/linux/x11_screen_connection.hpp"

namespace quorvelle::linux_host {

Result<std::unique_ptr<X11ScreenConnection>> X11ScreenConnection::open() {
    // Xlib (1.8 and later) makes itself thread-safe when it is loaded, so this
    // connection may live on the capture threads while GDK's stays on the main
    // loop. Each connection is only ever used by one thread at a time.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = XDisplayName(nullptr);
        return Failure{"não foi possível conectar ao servidor X \"" +
                       std::string(name ? name : "") + "\""};
    }
    return std::unique_ptr<X11ScreenConnection>(new X11ScreenConnection(display));
}

X11ScreenConnection::X11ScreenConnection(Display* display) : display_(display), reader_(display) {}

}  // namespace quorvelle::linux_host

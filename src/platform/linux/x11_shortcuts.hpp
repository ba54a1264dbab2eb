// The shortcut service on X11: passive key grabs on the root window of GDK's X
// connection, on the keys the shortcuts name in the keyboard layout in force
// (following its changes), delivered through the GTK main loop.
#pragma once

#include <memory>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

class X11KeyGrabs;

// Construct and destroy on the GTK main thread, after gtk_init. Set the handler
// before the first registration (it is then only called on the main loop).
// Registrations may be requested from any thread: they run on the main loop and
// the caller waits. Without an X11 display (another GDK backend) every
// registration is refused.
class X11ShortcutService : public ShortcutService {
public:
    X11ShortcutService();
    ~X11ShortcutService() override;

    void set_handler(Handler handler) override;
    bool register_shortcut(const Shortcut& shortcut) override;
    bool unregister_shortcut(const Shortcut& shortcut) override;

private:
    friend struct X11ShortcutFilter;  // the GDK event filter feeding deliver()

    // Passes one X event to the handler, or moves the grabs after a layout
    // change; true when the event was a shortcut's press, to be taken from GDK.
    bool deliver(void* xevent);

    std::unique_ptr<X11KeyGrabs> grabs_;  // none without an X11 display
    Handler handler_;
};

}  // namespace quorvelle::linux_host

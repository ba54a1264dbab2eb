// The shortcut service where the desktop portal offers global shortcuts
// (org.freedesktop.portal.GlobalShortcuts, KDE Plasma 6 and recent GNOME): the
// program's one shortcut, "capture", is bound in a portal session with the
// user's keys as the preferred trigger; the desktop may let the user confirm
// or pick other keys. A new shortcut gets a new session (a session's bindings
// cannot be changed once made).
#pragma once

#include <gio/gio.h>

#include <mutex>
#include <optional>
#include <string>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

class PortalShortcutService : public ShortcutService {
public:
    // Whether the portal on `bus` offers global shortcuts. Any thread; waits
    // briefly for the portal.
    static bool offered(GDBusConnection* bus);

    // Construct and destroy on the main loop; `bus` (a reference is taken) is
    // the session bus the portal is on. The handler is called on the main loop:
    // Pressed when the desktop reports the shortcut activated, Released when deactivated.
    explicit PortalShortcutService(GDBusConnection* bus);
    ~PortalShortcutService() override;

    void set_handler(Handler handler) override;
    // Awaited, from any thread (on the main loop it waits there): the desktop
    // may ask the user first. Refused when this shortcut is already bound, or
    // when the portal or the user declines.
    bool register_shortcut(const Shortcut& shortcut) override;
    // Ends the session of the shortcut; false when it is not the one bound.
    bool unregister_shortcut(const Shortcut& shortcut) override;

private:
    static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                          GVariant* parameters, gpointer self);
    std::optional<std::string> create_session();
    bool bind(const std::string& session, const Shortcut& shortcut);
    void close_session(const std::string& session);

    GDBusConnection* bus_;
    guint subscription_ = 0;
    Handler handler_;  // set before any registration, read on the main loop

    std::mutex mutex_;  // guards what follows: the signals read it on the main loop
    std::optional<Shortcut> bound_;
    std::string session_;  // the bound shortcut's session handle
};

}  // namespace quorvelle::linux_host

// The StatusNotifierItem object: exported at /StatusNotifierItem on the session
// bus under a bus name of its own ("org.kde.StatusNotifierItem-<pid>-<n>"), so a
// watcher can register it by that name.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/tray_gobject_ptr.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

class SniItem {
public:
    struct Look {
        std::string id;         // stable application id
        std::string title;      // the name hosts show for the item
        std::string tooltip;    // tooltip title
        GVariant* pixmaps;      // a(iiay), ARGB32 in network byte order; sunk here
        std::string menu_path;  // object path of the dbusmenu
        bool item_is_menu;      // the host opens the menu on a primary click too
    };
    struct Handlers {
        std::function<void()> activate;             // primary click
        std::function<void()> secondary_activate;   // middle click
        std::function<void(int x, int y)> context_menu;  // host asks the item for its menu at x, y
    };

    static constexpr const char* kObjectPath = "/StatusNotifierItem";

    // Exports the object and takes the bus name. Method calls are answered on
    // the calling thread's main context.
    static Result<std::unique_ptr<SniItem>> publish(GDBusConnection* bus, Look look, Handlers handlers);
    ~SniItem();
    SniItem(const SniItem&) = delete;
    SniItem& operator=(const SniItem&) = delete;

    const std::string& bus_name() const { return bus_name_; }

    // Drops the object and the bus name now, so watchers forget the item at once.
    void withdraw();

private:
    SniItem(GDBusConnection* bus, Look look, Handlers handlers);
    static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* property, GError** error, gpointer self);

    GObjectPtr<GDBusConnection> bus_;
    Look look_;
    Handlers handlers_;
    std::string bus_name_;
    guint registration_ = 0;
    bool owns_name_ = false;
};

}  // namespace quorvelle::linux_host

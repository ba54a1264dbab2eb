// Keeps a StatusNotifierItem registered with org.kde.StatusNotifierWatcher:
// registers it whenever a watcher appears on the bus (again, after a restart of
// the panel) and tells the owner whether a watcher shows the item right now.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/linux/tray_gobject_ptr.hpp"

namespace quorvelle::linux_host {

class SniRegistration {
public:
    // Called on the main loop: true once a watcher accepted the item, false
    // when no watcher is on the bus or it refused the item.
    using Shown = std::function<void(bool shown)>;

    SniRegistration(GDBusConnection* bus, std::string item_bus_name, Shown on_change);
    ~SniRegistration();
    SniRegistration(const SniRegistration&) = delete;
    SniRegistration& operator=(const SniRegistration&) = delete;

private:
    static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
    static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
    static void on_registered(GObject* bus, GAsyncResult* result, gpointer call);
    void cancel_pending();

    GObjectPtr<GDBusConnection> bus_;
    std::string item_bus_name_;
    Shown on_change_;
    guint watch_ = 0;
    GCancellable* pending_ = nullptr;  // the RegisterStatusNotifierItem call in flight
};

}  // namespace quorvelle::linux_host

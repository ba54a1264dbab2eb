// The tray on Linux: a StatusNotifierItem with a dbusmenu menu when a
// StatusNotifierWatcher is on the session bus, else an X11 system-tray icon with
// the same image, tooltip, menu and clicks. It switches between the two as
// watchers come and go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "platform/linux/tray_gobject_ptr.hpp"
#include "platform/linux/tray_icon_images.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

class SniItem;
class SniMenu;
class SniRegistration;
class TrayGtkMenu;
class TrayStatusIcon;

class SniTrayService : public TrayService {
public:
    // icon_pngs: the application icon as PNG files at several sizes.
    explicit SniTrayService(std::vector<std::vector<std::uint8_t>> icon_pngs);
    ~SniTrayService() override;
    SniTrayService(const SniTrayService&) = delete;
    SniTrayService& operator=(const SniTrayService&) = delete;

    // On the event loop. A Failure when the icon images do not decode, the menu
    // cannot be served, or neither the session bus nor an X11 display is there.
    Outcome create(TrayIcon icon) override;
    // On the event loop.
    void remove() override;

private:
    Outcome publish_item();
    void on_watcher_shows_item(bool shown);
    void choose(const std::string& item_id);
    void report(TrayIconEvent event);

    std::vector<std::vector<std::uint8_t>> icon_pngs_;
    TrayIcon icon_;
    std::optional<TrayIconImages> images_;
    GObjectPtr<GDBusConnection> bus_;                // the session bus, when there is one
    std::unique_ptr<TrayGtkMenu> gtk_menu_;          // with an X11 display
    std::unique_ptr<TrayStatusIcon> status_icon_;    // with an X11 display
    std::unique_ptr<SniMenu> sni_menu_;              // with a session bus
    std::unique_ptr<SniItem> sni_item_;              // with a session bus
    std::unique_ptr<SniRegistration> registration_;  // with a session bus
    bool removed_ = false;
};

}  // namespace quorvelle::linux_host

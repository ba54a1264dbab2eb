// The tray icon for X11 system trays (XEmbed, _NET_SYSTEM_TRAY_S<n>), used when
// no StatusNotifierWatcher is on the session bus. It shows up as soon as a tray
// manager runs, also one started later.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/linux/tray_gtk_menu.hpp"
#include "platform/linux/tray_icon_images.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

class TrayStatusIcon {
public:
    using IconHandler = std::function<void(const TrayIconEvent&)>;

    // Created hidden. images and menu must outlive the icon.
    // menu_on_left_click: a left press opens the menu as a right press does.
    TrayStatusIcon(const TrayIconImages& images, const std::string& tooltip, bool menu_on_left_click,
                   TrayGtkMenu& menu, IconHandler on_icon);
    ~TrayStatusIcon();
    TrayStatusIcon(const TrayStatusIcon&) = delete;
    TrayStatusIcon& operator=(const TrayStatusIcon&) = delete;

    void set_visible(bool visible);

private:
    static gboolean on_size_changed(GtkStatusIcon* icon, gint size, gpointer self);
    static gboolean on_button_press(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
    static gboolean on_button_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
    static void on_popup_menu(GtkStatusIcon* icon, guint button, guint time, gpointer self);

    const TrayIconImages& images_;
    std::string tooltip_;
    bool menu_on_left_click_;
    TrayGtkMenu& menu_;
    IconHandler on_icon_;
    GObjectPtr<GtkStatusIcon> icon_;  // made when first shown: a new one shows at once
};

}  // namespace quorvelle::linux_host

// The tray menu as a GTK popup menu, for trays that show the menu themselves
// (the X11 system-tray icon, and hosts that ask the item for its context menu).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/tray_gobject_ptr.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

class TrayGtkMenu {
public:
    using ItemHandler = std::function<void(const std::string& item_id)>;

    // The entries in their order, all enabled, labels shown literally; choosing
    // an item calls on_item with its id.
    TrayGtkMenu(const std::vector<TrayMenuEntry>& entries, ItemHandler on_item);
    ~TrayGtkMenu();
    TrayGtkMenu(const TrayGtkMenu&) = delete;
    TrayGtkMenu& operator=(const TrayGtkMenu&) = delete;

    // Opens the menu at the pointer, for the click being handled.
    void popup();
    // Opens the menu at a point of the screen in physical pixels when there is
    // no click to attach it to, as when a panel asks for it over D-Bus.
    void popup_at(int x, int y);
    GtkMenu* widget() const { return menu_.get(); }

private:
    static void on_activate(GtkMenuItem* item, gpointer self);

    ItemHandler on_item_;
    GObjectPtr<GtkMenu> menu_;
};

}  // namespace quorvelle::linux_host

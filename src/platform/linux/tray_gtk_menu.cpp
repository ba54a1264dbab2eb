/*
 * Builds a GTK popup menu from a list of entries and passes the chosen item's id to a callback.
 * The id travels on the menu item: the constructor attaches a copy, and the activate handler reads
 * it back for on_item_. GTK gets this object's address as signal data, so the object has to stay
 * in place while its items can fire.
 */
#include "platform/linux/tray_gtk_menu.hpp"

namespace quorvelle::linux_host {

TrayGtkMenu::TrayGtkMenu(const std::vector<TrayMenuEntry>& entries, ItemHandler on_item)
    : on_item_(std::move(on_item)), menu_(GTK_MENU(g_object_ref_sink(gtk_menu_new()))) {
    for (const auto& entry : entries) {
        GtkWidget* item = nullptr;
        if (entry.separator) {
            item = gtk_separator_menu_item_new();
        } else {
            item = gtk_menu_item_new_with_label(entry.text.c_str());
            g_object_set_data_full(G_OBJECT(item), "quorvelle-item-id", g_strdup(entry.id.c_str()), g_free);
            g_signal_connect(item, "activate", G_CALLBACK(on_activate), this);
        }
        gtk_widget_show(item);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
    }
}

TrayGtkMenu::~TrayGtkMenu() {
    // Destroying comes first, while menu_ still holds its reference; the smart pointer drops that
    // one afterwards.
    gtk_widget_destroy(GTK_WIDGET(menu_.get()));
}

void TrayGtkMenu::popup() {
    GdkEvent* event = gtk_get_current_event();
    gtk_menu_popup_at_pointer(menu_.get(), event);
    if (event) {
        gdk_event_free(event);
    }
}

void TrayGtkMenu::popup_at(int x, int y) {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    const int scale = gdk_window_get_scale_factor(root);
    // GDK works in logical pixels, so at scale 2 the physical point (300, 101) becomes (150, 50).
    x /= scale;
    y /= scale;
    // The menu grabs the pointer for a trigger event; a press at the point
    // stands in for the click the panel saw.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own here.
    trigger->button.window = GDK_WINDOW(g_object_ref(root));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.button = GDK_BUTTON_SECONDARY;
    trigger->button.x_root = trigger->button.x = x;
    trigger->button.y_root = trigger->button.y = y;
    gdk_event_set_device(trigger, pointer);
    const GdkRectangle at = {x, y, 1, 1};
    gtk_menu_popup_at_rect(menu_.get(), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
}

void TrayGtkMenu::on_activate(GtkMenuItem* item, gpointer self) {
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "quorvelle-item-id"));
    static_cast<TrayGtkMenu*>(self)->on_item_(id ? id : "");
}

}  // namespace quorvelle::linux_host

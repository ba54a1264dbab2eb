#include "platform/linux/tray_status_icon.hpp"

#include <optional>

// GtkStatusIcon is deprecated in GTK 3 but remains the way to reach XEmbed
// system trays; this file is the one place that uses it.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace quorvelle::linux_host {

namespace {

std::optional<MouseButton> button_of(const GdkEventButton* event) {
    switch (event->button) {
    case GDK_BUTTON_PRIMARY: return MouseButton::Left;
    case GDK_BUTTON_MIDDLE: return MouseButton::Middle;
    case GDK_BUTTON_SECONDARY: return MouseButton::Right;
    default: return std::nullopt;
    }
}

}  // namespace

TrayStatusIcon::TrayStatusIcon(const TrayIconImages& images, const std::string& tooltip, TrayGtkMenu& menu,
                               IconHandler on_icon)
    : images_(images),
      menu_(menu),
      on_icon_(std::move(on_icon)),
      icon_(GTK_STATUS_ICON(g_object_new(GTK_TYPE_STATUS_ICON, "visible", FALSE, "pixbuf",
                                         images.for_size(24), "title", tooltip.c_str(),
                                         "tooltip-text", tooltip.c_str(), nullptr))) {
    gtk_status_icon_set_name(icon_.get(), "app.quorvelle.print");
    g_signal_connect(icon_.get(), "size-changed", G_CALLBACK(on_size_changed), this);
    g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(on_popup_menu), this);
}

TrayStatusIcon::~TrayStatusIcon() {
    g_signal_handlers_disconnect_by_data(icon_.get(), this);
    gtk_status_icon_set_visible(icon_.get(), FALSE);
}

void TrayStatusIcon::set_visible(bool visible) {
    gtk_status_icon_set_visible(icon_.get(), visible);
}

gboolean TrayStatusIcon::on_size_changed(GtkStatusIcon* icon, gint size, gpointer self) {
    gtk_status_icon_set_from_pixbuf(icon, static_cast<TrayStatusIcon*>(self)->images_.for_size(size));
    return TRUE;  // the image now fits the slot; GTK need not rescale another one
}

gboolean TrayStatusIcon::on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    const auto button = button_of(event);
    if (!button) {
        return FALSE;
    }
    // The second press of a double click also arrives as a plain press first.
    const auto kind = event->type == GDK_2BUTTON_PRESS ? TrayEventKind::DoubleClick : TrayEventKind::Click;
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS) {
        static_cast<TrayStatusIcon*>(self)->on_icon_(TrayIconEvent{kind, *button, ButtonState::Down});
    }
    return FALSE;  // let GTK go on to open the menu on a right press
}

gboolean TrayStatusIcon::on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    if (const auto button = button_of(event)) {
        static_cast<TrayStatusIcon*>(self)->on_icon_(TrayIconEvent{TrayEventKind::Click, *button, ButtonState::Up});
    }
    return FALSE;
}

void TrayStatusIcon::on_popup_menu(GtkStatusIcon*, guint, guint, gpointer self) {
    static_cast<TrayStatusIcon*>(self)->menu_.popup();
}

}  // namespace quorvelle::linux_host

G_GNUC_END_IGNORE_DEPRECATIONS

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

TrayStatusIcon::TrayStatusIcon(const TrayIconImages& images, const std::string& tooltip, bool menu_on_left_click,
                               TrayGtkMenu& menu, IconHandler on_icon)
    : images_(images),
      tooltip_(tooltip),
      menu_on_left_click_(menu_on_left_click),
      menu_(menu),
      on_icon_(std::move(on_icon)) {}

TrayStatusIcon::~TrayStatusIcon() {
    if (icon_) {
        g_signal_handlers_disconnect_by_data(icon_.get(), this);
        gtk_status_icon_set_visible(icon_.get(), FALSE);
    }
}

void TrayStatusIcon::set_visible(bool visible) {
    if (icon_) {
        gtk_status_icon_set_visible(icon_.get(), visible);
        return;
    }
    if (!visible) {
        return;
    }
    // A status icon shows itself (asks the tray to dock it) as it is made.
    // No gtk_status_icon_set_name: on a shown icon it re-creates the window,
    // which docks a second time.
    icon_.reset(gtk_status_icon_new_from_pixbuf(images_.for_size(24)));
    gtk_status_icon_set_title(icon_.get(), tooltip_.c_str());
    gtk_status_icon_set_tooltip_text(icon_.get(), tooltip_.c_str());
    g_signal_connect(icon_.get(), "size-changed", G_CALLBACK(on_size_changed), this);
    g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(on_popup_menu), this);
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
    auto* icon = static_cast<TrayStatusIcon*>(self);
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS) {
        icon->on_icon_(TrayIconEvent{kind, *button, ButtonState::Down});
    }
    if (icon->menu_on_left_click_ && *button == MouseButton::Left && event->type == GDK_BUTTON_PRESS) {
        icon->menu_.popup();
        return TRUE;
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

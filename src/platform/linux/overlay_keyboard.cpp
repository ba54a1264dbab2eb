#include "platform/linux/overlay_keyboard.hpp"

namespace quorvelle::linux_host {
namespace {

// Tells GTK (and so the web view) that the window gained or lost the focus; a
// popup gets no focus events of its own.
void send_focus_change(GtkWidget* window, bool in) {
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.type = GDK_FOCUS_CHANGE;
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->focus_change.in = in;
    gtk_widget_send_focus_change(window, event);
    gdk_event_free(event);
}

}  // namespace

void OverlayKeyboard::give_to(GtkWidget* window) {
    GdkWindow* surface = gtk_widget_get_window(window);
    if (surface == nullptr || !gtk_widget_get_mapped(window)) return;
    if (owner_ != nullptr && owner_ != window) release_from(owner_);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
    const GdkGrabStatus status = gdk_seat_grab(seat, surface, GDK_SEAT_CAPABILITY_KEYBOARD, TRUE,
                                               nullptr, nullptr, nullptr, nullptr);
    if (status != GDK_GRAB_SUCCESS) return;
    if (owner_ != window) send_focus_change(window, true);
    owner_ = window;
}

void OverlayKeyboard::release_from(GtkWidget* window) {
    if (owner_ != window) return;
    gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(window)));
    if (gtk_widget_get_window(window) != nullptr) send_focus_change(window, false);
    owner_ = nullptr;
}

}  // namespace quorvelle::linux_host

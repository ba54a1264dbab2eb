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
    // Grabbing again what it already holds would send the web view a focus-out
    // and focus-in pair, and a key arriving in between would be lost.
    if (owner_ == window || surface == nullptr || !gtk_widget_get_mapped(window)) return;
    if (owner_ != nullptr) release_from(owner_);
    GdkDisplay* display = gtk_widget_get_display(window);
    // The window has just been mapped: let the X server catch up first, or it
    // refuses the grab on a window it does not yet see as viewable.
    gdk_display_sync(display);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    const GdkGrabStatus status = gdk_seat_grab(seat, surface, GDK_SEAT_CAPABILITY_KEYBOARD, TRUE,
                                               nullptr, nullptr, nullptr, nullptr);
    if (status != GDK_GRAB_SUCCESS) return;
    send_focus_change(window, true);
    owner_ = window;
}

void OverlayKeyboard::release_from(GtkWidget* window) {
    if (owner_ != window) return;
    gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(window)));
    if (gtk_widget_get_window(window) != nullptr) send_focus_change(window, false);
    owner_ = nullptr;
}

}  // namespace quorvelle::linux_host

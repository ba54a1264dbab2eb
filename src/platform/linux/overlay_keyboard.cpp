#include "platform/linux/overlay_keyboard.hpp"

#include <gdk/gdkx.h>

namespace quorvelle::linux_host {
namespace {

// How often a grab another program's grab refused is tried again.
constexpr guint kRetryMilliseconds = 50;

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

OverlayKeyboard::~OverlayKeyboard() {
    stop_waiting();
}

void OverlayKeyboard::give_to(GtkWidget* window) {
    GdkWindow* surface = gtk_widget_get_window(window);
    // Grabbing again what it already holds would send the web view a focus-out
    // and focus-in pair, and a key arriving in between would be lost.
    if (owner_ == window || surface == nullptr || !gtk_widget_get_mapped(window)) return;
    if (owner_ != nullptr) release_from(owner_);
    owner_ = window;
    if (!grab()) timer_ = g_timeout_add(kRetryMilliseconds, on_timer, this);
}

void OverlayKeyboard::release_from(GtkWidget* window) {
    if (owner_ != window) return;
    stop_waiting();
    if (held_) {
        gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(window)));
        if (gtk_widget_get_window(window) != nullptr) send_focus_change(window, false);
    }
    owner_ = nullptr;
    held_ = false;
}

bool OverlayKeyboard::grab() {
    GdkWindow* surface = gtk_widget_get_window(owner_);
    if (surface == nullptr || !gtk_widget_get_mapped(owner_)) return false;
    GdkDisplay* display = gtk_widget_get_display(owner_);
    // The window may have just been mapped: let the X server catch up first, or
    // it refuses the grab on a window it does not yet see as viewable.
    gdk_display_sync(display);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    const auto grab_keyboard = [&] {
        return gdk_seat_grab(seat, surface, GDK_SEAT_CAPABILITY_KEYBOARD, TRUE, nullptr, nullptr,
                             nullptr, nullptr);
    };
    GdkGrabStatus status = grab_keyboard();
    if (status == GDK_GRAB_ALREADY_GRABBED && GDK_IS_X11_DISPLAY(display)) {
        // A shortcut's key grab of this program, active while the key is down:
        // the X server lets no XInput 2 grab replace a core protocol one, even
        // for the client holding both. Ending a core keyboard grab ends only
        // this client's own.
        XUngrabKeyboard(gdk_x11_display_get_xdisplay(display), CurrentTime);
        status = grab_keyboard();
    }
    if (status != GDK_GRAB_SUCCESS) return false;
    held_ = true;
    send_focus_change(owner_, true);
    return true;
}

void OverlayKeyboard::stop_waiting() {
    if (timer_ == 0) return;
    g_source_remove(timer_);
    timer_ = 0;
}

gboolean OverlayKeyboard::on_timer(gpointer self) {
    auto& keyboard = *static_cast<OverlayKeyboard*>(self);
    if (!keyboard.grab()) return G_SOURCE_CONTINUE;
    keyboard.timer_ = 0;
    return G_SOURCE_REMOVE;
}

}  // namespace quorvelle::linux_host

// Keyboard focus for the overlay windows. They are override-redirect popups, so
// that the window manager places them exactly over their monitor; such windows
// never get the focus from the window manager, so the shown overlay grabs the
// keyboard itself (Esc, Enter, Ctrl+Z must reach its page), and the grab follows
// the pointer from one overlay to another.
//
// The grab can be refused while another grab holds the keyboard. The usual one
// is the program's own: the capture shortcut's key grab stays active until the
// shortcut's key is released, and a user who keeps the key down until the
// overlay shows would otherwise leave it without a keyboard until the program
// has seen that release; keys typed in between would be lost. So the overlay
// ends that grab and takes the keyboard at once. Another program's grab is
// waited out: the grab is tried again on a short timer until it succeeds or
// the overlay gives the keyboard up. Main loop only.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>

namespace quorvelle::linux_host {

class OverlayKeyboard {
public:
    OverlayKeyboard() = default;
    ~OverlayKeyboard();
    OverlayKeyboard(const OverlayKeyboard&) = delete;
    OverlayKeyboard& operator=(const OverlayKeyboard&) = delete;

    // Gives the keyboard to this mapped overlay window (taking it from another),
    // now or as soon as the keyboard is free.
    void give_to(GtkWidget* window);
    // Takes the keyboard back (or stops waiting for it) when this window holds it.
    void release_from(GtkWidget* window);
    // The overlay that holds the keyboard or waits for it.
    GtkWidget* owner() const { return owner_; }

private:
    bool grab();
    void stop_waiting();
    static gboolean on_timer(gpointer self);

    GtkWidget* owner_ = nullptr;
    bool held_ = false;
    guint timer_ = 0;  // while waiting
};

}  // namespace quorvelle::linux_host

// Keyboard focus for the overlay windows. They are override-redirect popups, so
// that the window manager places them exactly over their monitor; such windows
// never get the focus from the window manager, so the shown overlay grabs the
// keyboard itself (Esc, Enter, Ctrl+Z must reach its page), and the grab follows
// the pointer from one overlay to another.
#pragma once

#include <gtk/gtk.h>

namespace quorvelle::linux_host {

class OverlayKeyboard {
public:
    // Gives the keyboard to this mapped overlay window (taking it from another).
    void give_to(GtkWidget* window);
    // Takes the keyboard back when this window holds it.
    void release_from(GtkWidget* window);
    GtkWidget* owner() const { return owner_; }

private:
    GtkWidget* owner_ = nullptr;
};

}  // namespace quorvelle::linux_host

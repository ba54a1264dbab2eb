// The main window's rounded corners on a screen without a compositing manager.
// The window is transparent so that the page's rounded card shows the desktop
// at its corners; without a compositor transparent pixels are drawn black, so
// the window is then shaped (drawn and clicked) to the card's rounded outline
// instead. It follows the screen as a compositor comes or goes.
#pragma once

#include <gtk/gtk.h>

namespace quorvelle::linux_host {

// Keeps the window shaped to a rectangle with corners of `radius` logical
// pixels, at its current size, whenever the screen is not composited. Main loop.
void round_corners_without_compositor(GtkWidget* window, int radius);

}  // namespace quorvelle::linux_host

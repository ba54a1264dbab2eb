/*
 * Reports whether GDK has a default display and it is X11; no display gives false.
 */
#include "platform/linux/tray_x11_display.hpp"

#include <gdk/gdkx.h>

namespace quorvelle::linux_host {

bool tray_has_x11_display() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display);
}

}  // namespace quorvelle::linux_host

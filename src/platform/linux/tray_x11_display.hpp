// Whether GTK runs on an X11 display (where XEmbed system trays live). Kept
// apart because the X11 headers define macros (Status, ...) that clash with the
// program's own names.
#pragma once

namespace quorvelle::linux_host {

bool tray_has_x11_display();

}  // namespace quorvelle::linux_host

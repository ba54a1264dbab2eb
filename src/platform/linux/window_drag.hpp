// Moving an undecorated window by dragging its page's title bar: the page marks
// that region with the attribute data-drag-region (controls inside it carry
// data-no-drag, and so are its buttons, links and fields, so that they keep
// working); a primary-button press there starts a window-manager move.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quorvelle::linux_host {

void enable_drag_regions(GtkWindow* window, WebKitWebView* view);

}  // namespace quorvelle::linux_host

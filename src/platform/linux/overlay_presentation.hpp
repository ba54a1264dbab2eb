// Showing an overlay without a stale frame. A hidden web view keeps the last
// frame it drew, from the previous capture, and draws nothing new until its
// window is mapped; mapping the overlay in place would flash that old capture
// until the page's next frame arrives. So the overlay is mapped off every
// monitor first, and moved into place once its page has drawn two animation
// frames of its current content (or after a short limit, should the page not
// answer).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace quorvelle::linux_host {

// Maps the hidden overlay window off-screen and calls move_into_place on the
// main loop once its page has drawn, unless it is hidden again before then.
void present_overlay(GtkWidget* window, WebKitWebView* view, std::function<void()> move_into_place);

}  // namespace quorvelle::linux_host

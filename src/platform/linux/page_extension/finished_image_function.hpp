// The page's way to hand its finished image to the program through shared
// memory (see finished_image_protocol.hpp).
#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

namespace quorvelle::linux_host {

// Defines window.__quorvelleSendPixels in the context, sending to the page's view.
void define_finished_image_function(JSCContext* context, WebKitWebPage* page);

}  // namespace quorvelle::linux_host

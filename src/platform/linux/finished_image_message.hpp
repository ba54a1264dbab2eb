// Reads the finished image an overlay page's extension sends (see
// finished_image_protocol.hpp).
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/linux/sealed_memory.hpp"

namespace quorvelle::linux_host {

// The "copy_pixels" request body the message carries, mapped from its sealed
// memory. Nothing for a message of another name, or one without exactly one
// sealed memfd of a size the protocol allows.
std::shared_ptr<const SealedMapping> finished_image_body(WebKitUserMessage* message);

}  // namespace quorvelle::linux_host

// Builds the user message that hands a captured monitor to an overlay page's web
// process (see capture_share_protocol.hpp).
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <memory>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

using UserMessagePtr = std::shared_ptr<WebKitUserMessage>;

// The message with a sealed copy of the buffer's bytes; nothing when the
// buffer's size does not match its bytes or no shared memory could be made.
UserMessagePtr capture_share_message(std::size_t index, const CaptureBuffer& buffer);

}  // namespace quorvelle::linux_host

/*
 * Checks a capture's dimensions against its bytes, copies the bytes into a sealed memfd and wraps
 * that descriptor with the index and size in a WebKit message.
 */
#include "platform/linux/capture_share_message.hpp"

#include <gio/gunixfdlist.h>

#include <cstdint>

#include "platform/linux/capture_share_protocol.hpp"
#include "platform/linux/sealed_memory.hpp"

namespace quorvelle::linux_host {

UserMessagePtr capture_share_message(std::size_t index, const CaptureBuffer& buffer) {
    // Multiplied in 64 bits: 65536 × 65536 × 4 would wrap to 0 in 32.
    const std::uint64_t expected = std::uint64_t{buffer.width} * buffer.height * 4;
    if (expected == 0 || expected != buffer.bytes.size() || expected > kCaptureShareMaxBytes ||
        index > UINT32_MAX) {
        return nullptr;
    }
    const int fd = sealed_memory_with("quorvelle-capture", {buffer.bytes});
    if (fd < 0) return nullptr;
    // The list now owns fd, so it is not closed here.
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    GVariant* parameters = g_variant_new(kCaptureShareParameters, static_cast<guint32>(index),
                                         buffer.width, buffer.height);
    WebKitUserMessage* message =
        webkit_user_message_new_with_fd_list(kCaptureShareMessage, parameters, fds);
    g_object_unref(fds);
    // A new message has a floating reference; sinking it gives the shared pointer one real
    // reference to release.
    g_object_ref_sink(message);
    return UserMessagePtr(message, [](WebKitUserMessage* m) { g_object_unref(m); });
}

}  // namespace quorvelle::linux_host

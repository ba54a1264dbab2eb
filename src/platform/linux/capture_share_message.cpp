#include "platform/linux/capture_share_message.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/linux/capture_share_protocol.hpp"

namespace quorvelle::linux_host {
namespace {

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A memfd holding the bytes, sealed so that neither side can change its size
// or contents afterwards; -1 on failure.
int sealed_memory_with(const std::vector<std::uint8_t>& bytes) {
    const int fd = memfd_create("quorvelle-capture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (!write_all(fd, bytes.data(), bytes.size()) ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

UserMessagePtr capture_share_message(std::size_t index, const CaptureBuffer& buffer) {
    const std::uint64_t expected = std::uint64_t{buffer.width} * buffer.height * 4;
    if (expected == 0 || expected != buffer.bytes.size() || expected > kCaptureShareMaxBytes ||
        index > UINT32_MAX) {
        return nullptr;
    }
    const int fd = sealed_memory_with(buffer.bytes);
    if (fd < 0) return nullptr;
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    GVariant* parameters = g_variant_new(kCaptureShareParameters, static_cast<guint32>(index),
                                         buffer.width, buffer.height);
    WebKitUserMessage* message =
        webkit_user_message_new_with_fd_list(kCaptureShareMessage, parameters, fds);
    g_object_unref(fds);
    g_object_ref_sink(message);
    return UserMessagePtr(message, [](WebKitUserMessage* m) { g_object_unref(m); });
}

}  // namespace quorvelle::linux_host

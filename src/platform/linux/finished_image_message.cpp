/*
 * Accepts a user message only if its name matches and it carries exactly one descriptor, then maps
 * that descriptor's memory up to the protocol's size limit.
 */
#include "platform/linux/finished_image_message.hpp"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cstring>

#include "platform/linux/finished_image_protocol.hpp"

namespace quorvelle::linux_host {

std::shared_ptr<const SealedMapping> finished_image_body(WebKitUserMessage* message) {
    if (std::strcmp(webkit_user_message_get_name(message), kFinishedImageMessage) != 0) return nullptr;
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1) return nullptr;
    const int fd = g_unix_fd_list_get(fds, 0, nullptr);  // a duplicate we own
    if (fd < 0) return nullptr;
    auto body = SealedMapping::map(fd, kFinishedImageMaxBytes);
    // Closed whether or not the mapping succeeded, as the duplicate belongs to this function.
    close(fd);
    return body;
}

}  // namespace quorvelle::linux_host

// The finished image a page's extension sends as shared memory: only a message
// of the right name with one memfd sealed against change gives a body, and the
// body is the memory's bytes as they are.
#include "platform/linux/finished_image_message.hpp"

#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/linux/finished_image_protocol.hpp"
#include "platform/linux/sealed_memory.hpp"

namespace quorvelle::linux_host {
namespace {

const std::string kBody = std::string("\x01\0\0\0\x01\0\0\0", 8) + "\x10\x20\x30\xff";

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A memfd with the bytes, not sealed.
int unsealed_memory_with(const std::string& bytes) {
    const int fd = memfd_create("test", MFD_CLOEXEC);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return fd;
}

// A message of that name carrying the descriptors (taken over; none for -1).
WebKitUserMessage* message_with(const char* name, std::initializer_list<int> fds) {
    GUnixFDList* list = g_unix_fd_list_new();
    for (const int fd : fds) {
        if (fd < 0) continue;
        g_unix_fd_list_append(list, fd, nullptr);
        close(fd);
    }
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(name, nullptr, list);
    g_object_unref(list);
    return WEBKIT_USER_MESSAGE(g_object_ref_sink(message));
}

std::optional<std::string> body_of(WebKitUserMessage* message) {
    const auto body = finished_image_body(message);
    g_object_unref(message);
    if (!body) return std::nullopt;
    return std::string(body->bytes());
}

TEST(FinishedImageMessage, OnlyASealedMemfdUnderTheRightNameGivesItsBytes) {
    const struct {
        const char* name;
        WebKitUserMessage* message;
        std::optional<std::string> body;
    } cases[] = {
        {"sealed", message_with(kFinishedImageMessage, {sealed_memory_with("t", {bytes_of(kBody)})}), kBody},
        {"another name", message_with("quorvelle-capture", {sealed_memory_with("t", {bytes_of(kBody)})}), {}},
        {"not sealed", message_with(kFinishedImageMessage, {unsealed_memory_with(kBody)}), {}},
        {"empty", message_with(kFinishedImageMessage, {sealed_memory_with("t", {})}), {}},
        {"no memory", message_with(kFinishedImageMessage, {}), {}},
        {"two memories",
         message_with(kFinishedImageMessage,
                      {sealed_memory_with("t", {bytes_of(kBody)}), sealed_memory_with("t", {bytes_of(kBody)})}),
         {}},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(c.message), c.body) << c.name;
}

TEST(SealedMemory, PartsFollowEachOtherAndTheResultIsSealed) {
    const int fd = sealed_memory_with("t", {bytes_of("ab"), bytes_of(""), bytes_of("cde")});
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "x", 1), -1) << "written after sealing";
    const auto mapping = SealedMapping::map(fd, 5);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->bytes(), "abcde");
    EXPECT_EQ(SealedMapping::map(fd, 4), nullptr) << "larger than allowed";
    close(fd);
}

}  // namespace
}  // namespace quorvelle::linux_host

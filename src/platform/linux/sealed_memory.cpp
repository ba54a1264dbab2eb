/*
 * Writes byte ranges into an anonymous memory file and seals it; the receiving side checks the
 * seals and the size before it maps the file for reading.
 */
#include "platform/linux/sealed_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorvelle::linux_host {
namespace {

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        // An interrupted write is tried again and a partial one continues where it stopped. Zero
        // counts as failure, since retrying it could loop forever.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

int sealed_memory_with(const char* name, std::initializer_list<std::span<const std::uint8_t>> parts) {
    const int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    bool written = true;
    for (const auto& part : parts) written = written && write_all(fd, part.data(), part.size());
    // The seals follow the last write because they forbid further ones; F_SEAL_SEAL then keeps the
    // set itself from changing.
    if (!written || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::shared_ptr<const SealedMapping> SealedMapping::map(int fd, std::size_t max_bytes) {
    constexpr int kNeeded = F_SEAL_SHRINK | F_SEAL_WRITE;
    const int seals = fcntl(fd, F_GET_SEALS);
    struct stat info {};
    // The sign is tested first because -1 has all bits set and would pass the mask. The size is
    // read after the seals, when it can no longer shrink.
    if (seals < 0 || (seals & kNeeded) != kNeeded || fstat(fd, &info) != 0 || info.st_size <= 0 ||
        static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // Mapped in one go rather than a page fault at a time.
    void* address = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (address == MAP_FAILED) return nullptr;
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<const SealedMapping>(new SealedMapping(address, size));
}

SealedMapping::~SealedMapping() {
    munmap(address_, size_);
}

}  // namespace quorvelle::linux_host

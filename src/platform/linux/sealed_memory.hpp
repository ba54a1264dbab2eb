// Bytes handed from one process to another as a sealed memfd: once sealed,
// neither side can change its size or contents.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

namespace quorvelle::linux_host {

// A new sealed memfd (close-on-exec) holding a copy of the parts, one after the
// other; -1 on failure. The name only shows in /proc.
int sealed_memory_with(const char* name, std::initializer_list<std::span<const std::uint8_t>> parts);

// A read-only view of a sealed memfd's bytes, for as long as it lives.
class SealedMapping {
public:
    // Maps the descriptor (which stays the caller's) when it is sealed against
    // shrinking and writing, so that reading the mapping can never fault, and
    // holds from 1 to max_bytes bytes; nothing otherwise.
    static std::shared_ptr<const SealedMapping> map(int fd, std::size_t max_bytes);

    SealedMapping(const SealedMapping&) = delete;
    SealedMapping& operator=(const SealedMapping&) = delete;
    ~SealedMapping();

    std::string_view bytes() const { return {static_cast<const char*>(address_), size_}; }

private:
    SealedMapping(void* address, std::size_t size) : address_(address), size_(size) {}

    void* address_;
    std::size_t size_;
};

}  // namespace quorvelle::linux_host

// The bytes of a captured picture: either owned, or lent by the screen service
// (memory it reads the screen into and takes back once the picture is dropped),
// so a capture need not be copied out of the memory the system delivered it in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quorvelle {

class PixelBytes {
public:
    PixelBytes() = default;
    PixelBytes(std::vector<std::uint8_t> owned) : owned_(std::move(owned)) {}
    // `size` bytes at `data`, valid while `keeper` lives; the keeper is dropped
    // with the last move of this object.
    PixelBytes(std::uint8_t* data, std::size_t size, std::shared_ptr<void> keeper)
        : keeper_(std::move(keeper)), lent_(data, size) {}

    // A copy owns its bytes, whichever way the original holds them.
    PixelBytes(const PixelBytes& other) : owned_(other.begin(), other.end()) {}
    PixelBytes& operator=(const PixelBytes& other) {
        if (this != &other) *this = PixelBytes(other);
        return *this;
    }
    PixelBytes(PixelBytes&&) noexcept = default;
    PixelBytes& operator=(PixelBytes&&) noexcept = default;

    std::uint8_t* data() { return keeper_ ? lent_.data() : owned_.data(); }
    const std::uint8_t* data() const { return keeper_ ? lent_.data() : owned_.data(); }
    std::size_t size() const { return keeper_ ? lent_.size() : owned_.size(); }
    bool empty() const { return size() == 0; }

    std::uint8_t& operator[](std::size_t i) { return data()[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return data()[i]; }
    std::uint8_t* begin() { return data(); }
    std::uint8_t* end() { return data() + size(); }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }

    operator std::span<const std::uint8_t>() const { return {data(), size()}; }
    std::vector<std::uint8_t> to_vector() const { return {begin(), end()}; }

    friend bool operator==(const PixelBytes& bytes, const std::vector<std::uint8_t>& other) {
        return std::equal(bytes.begin(), bytes.end(), other.begin(), other.end());
    }

private:
    std::vector<std::uint8_t> owned_;
    std::shared_ptr<void> keeper_;  // set while the bytes are lent
    std::span<std::uint8_t> lent_;
};

}  // namespace quorvelle

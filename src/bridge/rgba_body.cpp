/*
 * Checks the header against the length of the body before it copies a pixel, so no read goes past
 * the end.
 */
#include "bridge/rgba_body.hpp"

#include <cstdint>

namespace quorvelle {
namespace {

constexpr std::size_t kHeaderBytes = 8;

// The lowest byte comes first: 80 07 00 00 gives 0x0780, which is 1920.
std::uint32_t little_endian_at(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
    }
    return value;
}

}  // namespace

Result<RgbaImage> read_rgba_body(std::string_view body) {
    const Failure invalid{std::string(kInvalidImageBody)};
    if (body.size() < kHeaderBytes) return invalid;
    const std::uint32_t width = little_endian_at(body, 0);
    const std::uint32_t height = little_endian_at(body, 4);
    if (width == 0 || height == 0 || width > ImageDecoder::kMaxSide || height > ImageDecoder::kMaxSide)
        return invalid;
    // Widened first, so the product is not cut to 32 bits.
    const std::size_t pixel_bytes = std::size_t{width} * height * 4;
    // The header check above keeps this subtraction from wrapping. Surplus bytes fail too: a 1 by
    // 1 image needs exactly 12.
    if (body.size() - kHeaderBytes != pixel_bytes) return invalid;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(body.data()) + kHeaderBytes;
    return RgbaImage{width, height, std::vector<std::uint8_t>(pixels, pixels + pixel_bytes)};
}

}  // namespace quorvelle

// PNG decoding for the copy path, with libspng.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Decodes any PNG colour type and bit depth to 8-bit RGBA. Refuses input that is
// not a PNG and damaged data, each with a description of its own, and images
// too large to be a capture (decompression bombs) as an unusable data URL.
class SpngImageDecoder : public ImageDecoder {
public:
    // Largest width or height accepted, in pixels: no capture is larger, and the
    // decoded image (at most 1 GiB) is copied once more for the clipboard.
    static constexpr std::uint32_t kMaxSide = 16384;

    Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace quorvelle::linux_host

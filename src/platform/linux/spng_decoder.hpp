// PNG decoding for the copy path, with libspng.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Decodes any PNG colour type and bit depth to 8-bit RGBA. Refuses input that is
// not a PNG and damaged data, each with a description of its own, and images
// past the decoder's size limits (decompression bombs) as an unusable data URL.
class SpngImageDecoder : public ImageDecoder {
public:
    Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace quorvelle::linux_host

// PNG decoding for the copy path, with libspng.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Decodes any PNG colour type and bit depth to 8-bit RGBA. Refuses input that is
// not a PNG, damaged data and images past the decoder's size limits,
// each with a description of its own.
class SpngImageDecoder : public ImageDecoder {
public:
    Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace quorvelle::linux_host

// PNG decoding for the copy path with the Windows Imaging Component.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::windows_host {

// Any PNG colour type and bit depth comes out as 8-bit RGBA. Refuses what is
// not a PNG, damaged data and images past the decoder's size limits.
class WicImageDecoder : public ImageDecoder {
public:
    Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace quorvelle::windows_host

// PNG decoding for the copy path with the Windows Imaging Component.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::windows_host {

// Any PNG colour type and bit depth comes out as 8-bit RGBA. Refuses what is
// not a PNG, damaged data and images too large to be a real capture.
class WicImageDecoder : public ImageDecoder {
public:
    // Largest width or height accepted, in pixels.
    static constexpr std::uint32_t kMaxSide = 32768;
    // Largest decoded RGBA size accepted, in bytes.
    static constexpr std::size_t kMaxDecodedBytes = (std::size_t{1} << 31) - 1;

    Result<RgbaImage> decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace quorvelle::windows_host

// PNG encoding for the copy path with the Windows Imaging Component.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::windows_host {

// Writes the image as a 32-bit PNG with alpha.
class WicImageEncoder : public ImageEncoder {
public:
    Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image) override;
};

}  // namespace quorvelle::windows_host

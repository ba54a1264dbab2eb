// PNG encoding for the copy path, with libspng.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Writes 8-bit RGBA PNGs made for speed: the user waits for the clipboard, and
// screen pictures compress well even so.
class SpngImageEncoder : public ImageEncoder {
public:
    Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image) override;
};

}  // namespace quorvelle::linux_host

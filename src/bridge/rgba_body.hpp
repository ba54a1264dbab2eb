// Images the overlay page sends as bytes rather than as a data URL.
#pragma once

#include <string_view>

#include "platform/services.hpp"

namespace quorvelle {

// The error for a body that is not such an image, or one too large to be a capture.
inline constexpr std::string_view kInvalidImageBody = "imagem inválida";

// Reads a body made of the image's width and height, each a 32-bit
// little-endian number, then width * height pixels of red, green, blue and
// alpha, top row first. Fails with "imagem inválida" when a side is zero or past
// the decoder's largest, or when the pixels are not exactly that many.
Result<RgbaImage> read_rgba_body(std::string_view body);

}  // namespace quorvelle

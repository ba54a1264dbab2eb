// PNG bytes as the copy path gets them from the page. An image the decoder
// accepts is within its limits and has exactly four bytes per pixel.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/linux/spng_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvelle::linux_host::SpngImageDecoder;
    SpngImageDecoder decoder;
    const auto image = decoder.decode(std::span(data, size));
    if (!image.ok()) {
        if (image.failure().description.empty()) std::abort();
        return 0;
    }
    const auto& rgba = image.value();
    if (rgba.width == 0 || rgba.height == 0) std::abort();
    if (rgba.width > SpngImageDecoder::kMaxSide || rgba.height > SpngImageDecoder::kMaxSide)
        std::abort();
    if (rgba.pixels.size() != std::size_t{rgba.width} * rgba.height * 4) std::abort();
    return 0;
}

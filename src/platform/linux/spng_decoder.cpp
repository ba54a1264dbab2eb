#include "platform/linux/spng_decoder.hpp"

#include <spng.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "bridge/data_url.hpp"

namespace quorvelle::linux_host {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Memory libspng may spend on ancillary chunks (text, ICC profile, ...).
constexpr std::size_t kMaxAncillaryBytes = std::size_t{64} << 20;
// Deflate expands data at most about 1032 times.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// The fewest bytes of uncompressed image data the header's size and pixel
// format need (filter bytes and row padding left out).
std::uint64_t least_image_data(const spng_ihdr& header) {
    std::uint64_t channels = 1;
    switch (header.color_type) {
        case SPNG_COLOR_TYPE_TRUECOLOR: channels = 3; break;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: channels = 2; break;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: channels = 4; break;
        default: break;
    }
    return std::uint64_t{header.width} * header.height * channels * header.bit_depth / 8;
}

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

Failure failure(int error) {
    return Failure{std::string("PNG decoding failed: ") + spng_strerror(error)};
}

}  // namespace

Result<RgbaImage> SpngImageDecoder::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kPngSignature.size() ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        return Failure{"not a PNG image: the data does not start with the PNG signature"};
    }

    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(0));
    if (!context) return Failure{"PNG decoding failed: out of memory"};
    spng_ctx* ctx = context.get();
    spng_set_image_limits(ctx, kMaxSide, kMaxSide);
    spng_set_chunk_limits(ctx, kMaxAncillaryBytes, kMaxAncillaryBytes);
    if (int error = spng_set_png_buffer(ctx, bytes.data(), bytes.size())) return failure(error);

    spng_ihdr header{};
    if (int error = spng_get_ihdr(ctx, &header)) {
        if (error == SPNG_EUSER_WIDTH || error == SPNG_EUSER_HEIGHT) {
            return Failure{std::string(kInvalidDataUrl)};
        }
        return failure(error);
    }

    std::size_t size = 0;
    if (int error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size)) return failure(error);

    // A short file that claims a large image would otherwise cost the whole
    // decoded size in memory before its missing data shows.
    if (least_image_data(header) > kMaxDeflateRatio * bytes.size()) {
        return Failure{"PNG decoding failed: too little image data for " + std::to_string(header.width) +
                       " x " + std::to_string(header.height) + " pixels"};
    }

    RgbaImage image;
    image.width = header.width;
    image.height = header.height;
    try {
        image.pixels.resize(size);
    } catch (const std::bad_alloc&) {
        return Failure{"PNG decoding failed: not enough memory for " + std::to_string(header.width) +
                       " x " + std::to_string(header.height) + " pixels"};
    }
    if (int error = spng_decode_image(ctx, image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        return failure(error);
    }
    return image;
}

}  // namespace quorvelle::linux_host

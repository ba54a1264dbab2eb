// The copy path's PNG decoder: every colour type and depth comes out as the
// same 8-bit RGBA, and damaged or absurd input is refused with a clear reason.
#include "platform/linux/spng_decoder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spng.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvelle::linux_host {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;

// Encodes small PNGs with libspng and checks that the decoder turns them into the expected RGBA
// bytes, then feeds it broken input and checks the reason it gives. Each fixture holds one 2 x 2
// image in PNG's own layout beside the 16 bytes it must decode to; encode turns it into a file.
// The refusal test damages the first fixture's file and uses header_only_png, built on
// append_chunk, to claim sizes without supplying any pixels.
struct PngFixture {
    std::string name;
    std::uint8_t color_type;
    std::uint8_t bit_depth;
    Bytes rows;  // the PNG's own sample layout, big-endian 16-bit samples
    std::vector<spng_plte_entry> palette;
    spng_trns transparency;
    // Decides whether transparency is written at all. A zeroed spng_trns cannot stand for "none",
    // since for RGB or grey images it would name black as the transparent colour.
    bool has_transparency;
    Bytes expected_rgba;
};

// Encodes a 2 x 2 image with libspng's encoder.
Bytes encode(const PngFixture& fixture) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    // Width, height, depth and colour type, then compression, filter and interlace methods, all
    // zero: an ordinary image that is not interlaced.
    spng_ihdr header{2, 2, fixture.bit_depth, fixture.color_type, 0, 0, 0};
    spng_set_ihdr(ctx, &header);
    if (!fixture.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<std::uint32_t>(fixture.palette.size());
        for (std::size_t i = 0; i < fixture.palette.size(); ++i) plte.entries[i] = fixture.palette[i];
        spng_set_plte(ctx, &plte);
    }
    if (fixture.has_transparency) {
        spng_trns trns = fixture.transparency;
        spng_set_trns(ctx, &trns);
    }
    // The raw format takes the rows exactly as PNG stores them, so packed 2-bit samples and
    // big-endian 16-bit ones go in unconverted. The length must match the header: at 2 bits a row
    // of two pixels fills one byte, so two bytes in all. Finalizing writes the closing chunk.
    int error = spng_encode_image(ctx, fixture.rows.data(), fixture.rows.size(), SPNG_FMT_RAW,
                                  SPNG_ENCODE_FINALIZE);
    EXPECT_EQ(error, 0) << fixture.name << ": " << spng_strerror(error);
    std::size_t length = 0;
    // libspng hands this buffer over to the caller, so it is copied and then freed here, apart
    // from the context.
    auto* data = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &length, &error));
    Bytes png(data, data + length);
    free(data);
    spng_ctx_free(ctx);
    return png;
}

std::vector<PngFixture> fixtures() {
    spng_trns palette_alpha{};
    // Three alpha values for a palette of four: PNG treats entries beyond the list as opaque, so
    // the fourth pixel must come out with alpha 255.
    palette_alpha.n_type3_entries = 3;
    palette_alpha.type3_alpha[0] = 255;
    palette_alpha.type3_alpha[1] = 128;
    palette_alpha.type3_alpha[2] = 0;
    // Names pure blue as transparent, so just the third pixel gets alpha 0 and the others 255.
    spng_trns rgb_key{};
    rgb_key.red = 0;
    rgb_key.green = 0;
    rgb_key.blue = 255;

    // Packed samples start at the high bits: 0b00010000 holds 0 and 1, then four unused bits. Grey
    // at 2 bits is scaled by 85, so 0 to 3 become 0, 85, 170 and 255. The 16-bit samples repeat
    // their byte, as in 0x8080 for 128, so dropping the low byte and rounding agree. The refusal
    // test damages the first entry, which must stay a valid image.
    return {
        {"rgba8", SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8,
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40}, {}, {}, false,
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40}},
        {"rgb8", SPNG_COLOR_TYPE_TRUECOLOR, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}, {}, {}, false,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}},
        {"rgb8 with a transparent colour key", SPNG_COLOR_TYPE_TRUECOLOR, 8,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}, {}, rgb_key, true,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 10, 20, 30, 255}},
        {"palette with alpha", SPNG_COLOR_TYPE_INDEXED, 8, {0, 1, 2, 3},
         {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {10, 20, 30, 0}}, palette_alpha, true,
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255}},
        {"palette at 2 bits", SPNG_COLOR_TYPE_INDEXED, 2, {0b00010000, 0b10110000},
         {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {10, 20, 30, 0}}, {}, false,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}},
        {"grey + alpha", SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 8, {0, 255, 100, 128, 200, 0, 255, 40}, {}, {}, false,
         {0, 0, 0, 255, 100, 100, 100, 128, 200, 200, 200, 0, 255, 255, 255, 40}},
        {"grey at 2 bits", SPNG_COLOR_TYPE_GRAYSCALE, 2, {0b00010000, 0b10110000}, {}, {}, false,
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"rgba16", SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16,
         {0xff, 0xff, 0, 0, 0, 0, 0xff, 0xff,  0, 0, 0xff, 0xff, 0, 0, 0x80, 0x80,
          0, 0, 0, 0, 0xff, 0xff, 0, 0,        0x0a, 0x0a, 0x14, 0x14, 0x1e, 0x1e, 0x28, 0x28},
         {}, {}, false,
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40}},
        {"grey16", SPNG_COLOR_TYPE_GRAYSCALE, 16, {0, 0, 0x64, 0x64, 0xc8, 0xc8, 0xff, 0xff}, {}, {}, false,
         {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255}},
    };
}

TEST(SpngImageDecoder, DecodesEveryColourTypeAndDepthToRgba8) {
    // One decoder serves all the fixtures, so anything left over from one image would show in the
    // next.
    SpngImageDecoder decoder;
    for (const PngFixture& fixture : fixtures()) {
        auto result = decoder.decode(encode(fixture));
        ASSERT_TRUE(result.ok()) << fixture.name << ": " << result.failure().description;
        EXPECT_EQ(result.value().width, 2u) << fixture.name;
        EXPECT_EQ(result.value().height, 2u) << fixture.name;
        EXPECT_EQ(result.value().pixels, fixture.expected_rgba) << fixture.name;
    }
}

// A PNG chunk with its length and CRC, as a bomb header needs one.
void append_chunk(Bytes& png, const char* type, const Bytes& data) {
    // PNG numbers are big-endian: a length of 13 is written as 0, 0, 0, 13.
    auto put32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so the length is written
    // separately.
    Bytes covered(type, type + 4);
    covered.insert(covered.end(), data.begin(), data.end());
    std::uint32_t crc = 0xffffffffu;
    for (std::uint8_t byte : covered) {
        crc ^= byte;
        // Subtracting the low bit from zero gives all ones or all zeros, which applies the CRC-32
        // polynomial exactly when that bit is set.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    png.insert(png.end(), covered.begin(), covered.end());
    put32(~crc);
}

// A signature and a correct 13-byte header chunk, 33 bytes in all, with no image data. The
// checksum has to be right so that the decoder gets as far as judging the size.
Bytes header_only_png(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    ihdr.insert(ihdr.end(), {8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0});
    append_chunk(png, "IHDR", ihdr);
    return png;
}

struct RefusedCase {
    std::string name;
    Bytes bytes;
    std::string reason;
};

TEST(SpngImageDecoder, RefusesBadInputWithAClearReason) {
    Bytes valid = encode(fixtures().front());
    // The last 20 bytes are the 12-byte end chunk, the 4-byte checksum before it and 4 bytes of
    // image data, so the cut falls inside the data.
    Bytes truncated(valid.begin(), valid.begin() + static_cast<long>(valid.size() - 20));
    Bytes corrupt = valid;
    corrupt[valid.size() - 20] ^= 0x5a;  // inside the image data: its checksum no longer matches

    // The reason shows which check refused the input. A side of 16384 passes the size limit and
    // fails later for want of data, while 16385 is refused for its size. At 16000 x 16000 both
    // sides are allowed, but the pixels would take 1,024,000,000 bytes as RGBA, and the missing
    // data is reported by its own message.
    std::vector<RefusedCase> cases = {
        {"empty", {}, "not a PNG"},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a PNG"},
        {"signature only", Bytes(valid.begin(), valid.begin() + 8), "PNG decoding failed: "},
        {"truncated", truncated, "PNG decoding failed: "},
        {"corrupt", corrupt, "PNG decoding failed: "},
        {"a side at the limit is read", header_only_png(16384, 1), "PNG decoding failed: "},
        {"100000 x 100000", header_only_png(100000, 100000), "data URL inválida"},
        {"one side too wide", header_only_png(16385, 16), "data URL inválida"},
        {"one side too tall", header_only_png(16, 16385), "data URL inválida"},
        {"both sides at the limit and over it", header_only_png(16385, 16385), "data URL inválida"},
        {"large image, no image data", header_only_png(16000, 16000),
         "PNG decoding failed: too little image data for 16000 x 16000 pixels"},
    };
    SpngImageDecoder decoder;
    for (const RefusedCase& refused : cases) {
        auto result = decoder.decode(refused.bytes);
        ASSERT_FALSE(result.ok()) << refused.name;
        // A substring is enough, as several cases give just the fixed start of the message.
        EXPECT_THAT(result.failure().description, HasSubstr(refused.reason)) << refused.name;
    }
}

}  // namespace
}  // namespace quorvelle::linux_host

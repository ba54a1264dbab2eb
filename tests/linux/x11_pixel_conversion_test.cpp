// Conversion of X image pixels, in the formats X servers use, to BGRA with
// alpha 255. Images are built in memory; no server is involved.
// GoogleTest before the X headers: Xlib defines a None macro.
#include <gtest/gtest.h>

#include "platform/linux/x11_pixel_conversion.hpp"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace quorvelle::linux_host {
namespace {

struct ConversionCase {
    std::string name;
    int depth;
    int bits_per_pixel;
    int byte_order;
    int width;
    int bytes_per_line;  // rows may carry padding
    PixelColours colours;
    std::vector<std::uint8_t> pixels;    // as the server delivers them
    std::vector<std::uint8_t> expected;  // blue, green, red, alpha per pixel
};

void PrintTo(const ConversionCase& test, std::ostream* out) { *out << test.name; }

const PixelColours kRgb888{0xff0000, 0x00ff00, 0x0000ff, {}};
const PixelColours kRgb565{0xf800, 0x07e0, 0x001f, {}};
const PixelColours kRgb555{0x7c00, 0x03e0, 0x001f, {}};
const PixelColours kRgb101010{0x3ff00000, 0x000ffc00, 0x000003ff, {}};
const PixelColours kPalette{0, 0, 0, {{0, 0, 0}, {10, 20, 30}, {255, 128, 1}}};

std::vector<ConversionCase> conversion_cases() {
    return {
        {"bgrx_32_bit_with_row_padding", 24, 32, LSBFirst, 2, 12, kRgb888,
         {0x01, 0x02, 0x03, 0x00, 0x10, 0x20, 0x30, 0x77, 0xee, 0xee, 0xee, 0xee,
          0xfa, 0xfb, 0xfc, 0x00, 0x00, 0x00, 0x00, 0x00, 0xee, 0xee, 0xee, 0xee},
         {0x01, 0x02, 0x03, 255, 0x10, 0x20, 0x30, 255,
          0xfa, 0xfb, 0xfc, 255, 0x00, 0x00, 0x00, 255}},
        // Rows wider than four pixels go four at a time, then the rest one by one.
        {"bgrx_32_bit_rows_of_five_with_padding", 24, 32, LSBFirst, 5, 24, kRgb888,
         {1, 2, 3, 0x00, 4, 5, 6, 0x11, 7, 8, 9, 0x22, 10, 11, 12, 0x33, 13, 14, 15, 0x44,
          0xee, 0xee, 0xee, 0xee,
          21, 22, 23, 0x00, 24, 25, 26, 0x00, 27, 28, 29, 0x00, 30, 31, 32, 0x00, 33, 34, 35, 0x00,
          0xee, 0xee, 0xee, 0xee},
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255,
          21, 22, 23, 255, 24, 25, 26, 255, 27, 28, 29, 255, 30, 31, 32, 255, 33, 34, 35, 255}},
        {"xrgb_32_bit_most_significant_byte_first", 24, 32, MSBFirst, 2, 8, kRgb888,
         {0x00, 0x03, 0x02, 0x01, 0x99, 0x30, 0x20, 0x10},
         {0x01, 0x02, 0x03, 255, 0x10, 0x20, 0x30, 255}},
        {"packed_24_bit", 24, 24, LSBFirst, 2, 8, kRgb888,
         {0x01, 0x02, 0x03, 0x10, 0x20, 0x30, 0xee, 0xee},
         {0x01, 0x02, 0x03, 255, 0x10, 0x20, 0x30, 255}},
        {"rgb565_least_significant_byte_first", 16, 16, LSBFirst, 3, 6, kRgb565,
         // pure red; blue 16 of 31 and green 32 of 63; white
         {0x00, 0xf8, 0x10, 0x04, 0xff, 0xff},
         {0, 0, 255, 255, 132, 130, 0, 255, 255, 255, 255, 255}},
        {"rgb565_most_significant_byte_first", 16, 16, MSBFirst, 3, 6, kRgb565,
         {0xf8, 0x00, 0x04, 0x10, 0xff, 0xff},
         {0, 0, 255, 255, 132, 130, 0, 255, 255, 255, 255, 255}},
        {"rgb555", 15, 16, LSBFirst, 2, 4, kRgb555,
         // pure green; red 1 of 31
         {0xe0, 0x03, 0x00, 0x04},
         {0, 255, 0, 255, 0, 0, 8, 255}},
        {"ten_bits_per_channel", 30, 32, LSBFirst, 1, 4, kRgb101010,
         // red 1023, green 512, blue 3
         {0x03, 0x00, 0xf8, 0x3f},
         {0, 128, 255, 255}},
        {"colour_map_indices", 8, 8, LSBFirst, 4, 4, kPalette,
         // the last index lies beyond the colour map
         {1, 2, 0, 200},
         {10, 20, 30, 255, 255, 128, 1, 255, 0, 0, 0, 255, 0, 0, 0, 255}},
    };
}

class X11PixelConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(X11PixelConversion, ProducesBgraWithOpaqueAlpha) {
    ConversionCase test = GetParam();
    const int height = static_cast<int>(test.pixels.size()) / test.bytes_per_line;
    XImage image{};
    image.width = test.width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(test.pixels.data());
    image.byte_order = test.byte_order;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = MSBFirst;
    image.bitmap_pad = 8;
    image.depth = test.depth;
    image.bytes_per_line = test.bytes_per_line;
    image.bits_per_pixel = test.bits_per_pixel;
    image.red_mask = test.colours.red_mask;
    image.green_mask = test.colours.green_mask;
    image.blue_mask = test.colours.blue_mask;
    ASSERT_TRUE(XInitImage(&image));

    std::vector<std::uint8_t> out(static_cast<std::size_t>(test.width) * height * 4, 0xcc);
    convert_to_bgra(image, test.colours, out.data());

    EXPECT_EQ(out, test.expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, X11PixelConversion, ::testing::ValuesIn(conversion_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvelle::linux_host

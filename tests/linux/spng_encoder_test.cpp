// The copy path's PNG encoder: what it writes decodes back to the very same
// pixels, alpha included, at any width (row filters work across whole rows).
#include "platform/linux/spng_encoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/linux/spng_decoder.hpp"

namespace quorvelle::linux_host {
namespace {

// Pixels that change in every channel from one pixel and one row to the next,
// so that a filter or channel mistake shows.
RgbaImage pattern(std::uint32_t width, std::uint32_t height) {
    RgbaImage image{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            image.pixels.insert(image.pixels.end(),
                                {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 13),
                                 static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(255 - x % 3)});
        }
    }
    return image;
}

TEST(SpngEncoder, WhatItWritesDecodesToTheSamePixels) {
    const struct {
        std::uint32_t width, height;
    } sizes[] = {{1, 1}, {3, 2}, {401, 3}, {1920, 40}};
    SpngImageEncoder encoder;
    SpngImageDecoder decoder;
    for (const auto& size : sizes) {
        const RgbaImage image = pattern(size.width, size.height);
        const auto png = encoder.encode_png(image);
        ASSERT_TRUE(png.ok()) << size.width << "x" << size.height << ": " << png.failure().description;
        const auto decoded = decoder.decode(png.value());
        ASSERT_TRUE(decoded.ok()) << size.width << "x" << size.height << ": " << decoded.failure().description;
        EXPECT_EQ(decoded.value().width, size.width);
        EXPECT_EQ(decoded.value().height, size.height);
        EXPECT_EQ(decoded.value().pixels, image.pixels) << size.width << "x" << size.height;
    }
}

TEST(SpngEncoder, RefusesPixelsThatDoNotMatchTheSize) {
    RgbaImage image = pattern(2, 2);
    image.pixels.pop_back();
    const auto png = SpngImageEncoder().encode_png(image);
    ASSERT_FALSE(png.ok());
    EXPECT_FALSE(png.failure().description.empty());
}

}  // namespace
}  // namespace quorvelle::linux_host

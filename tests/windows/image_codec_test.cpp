// The copy path's PNG decoding (Windows Imaging Component) and the clipboard's
// bitmap form of the decoded pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/wic_decoder.hpp"
#include "platform/windows/wic_encoder.hpp"
#include "platform/windows/win32_clipboard.hpp"

#include <cstring>
#include "support/png_fixtures.hpp"

namespace quorvelle::windows_host {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(WicDecoder, EveryColourTypeComesOutAsRgba8) {
    // Each rgba list is 2 x 2 pixels of 4 bytes, 16 in all. Sources without alpha must gain 255,
    // and grey is repeated in three channels: 77 becomes 77, 77, 77, 255.
    const struct {
        const char* name;
        const Bytes& png;
        Bytes rgba;
    } cases[] = {
        {"rgba8", kRgba8, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40}},
        {"palette", kPaletteTrns, {200, 100, 50, 255, 1, 2, 3, 7, 1, 2, 3, 7, 200, 100, 50, 255}},
        {"rgb16", kRgb16, {255, 128, 0, 255, 18, 86, 154, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"gray8", kGray8, {0, 0, 0, 255, 77, 77, 77, 255, 200, 200, 200, 255, 255, 255, 255, 255}},
    };
    WicImageDecoder decoder;
    for (const auto& c : cases) {
        auto image = decoder.decode(c.png);
        ASSERT_TRUE(image.ok()) << c.name << ": " << image.failure().description;
        EXPECT_EQ(image.value().width, 2u) << c.name;
        EXPECT_EQ(image.value().height, 2u) << c.name;
        EXPECT_EQ(image.value().pixels, c.rgba) << c.name;
    }
}

TEST(WicDecoder, RefusesWhatIsNotAWholePngOrPastTheSizeLimits) {
    // 40 bytes keep the 8-byte PNG signature and the 25-byte IHDR chunk, 33 together, and break
    // off inside the next chunk, so the header is readable but what follows is incomplete.
    const Bytes truncated(kRgba8.begin(), kRgba8.begin() + 40);
    const Bytes not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    WicImageDecoder decoder;
    for (const Bytes& bytes : {Bytes{}, not_png, truncated, kTooWide}) {
        const auto image = decoder.decode(bytes);
        ASSERT_FALSE(image.ok()) << bytes.size() << " bytes";
        EXPECT_FALSE(image.failure().description.empty());
    }
}

TEST(WicEncoder, WhatItWritesDecodesToTheSamePixels) {
    // Three pixels a row, so that rows are not a multiple of 8 bytes; every
    // channel differs, alpha included.
    const RgbaImage image{3, 2, {1,  2,  3,  4,  50,  60,  70,  255, 200, 100, 50,  0,
                                 9,  8,  7,  6,  120, 130, 140, 128, 255, 255, 255, 255}};
    const auto png = WicImageEncoder().encode_png(image);
    ASSERT_TRUE(png.ok()) << png.failure().description;
    const auto decoded = WicImageDecoder().decode(png.value());
    ASSERT_TRUE(decoded.ok()) << decoded.failure().description;
    EXPECT_EQ(decoded.value().width, 3u);
    EXPECT_EQ(decoded.value().height, 2u);
    // Pixels are compared rather than PNG bytes, since the same image can be compressed in many
    // ways. The pixel 200, 100, 50 with alpha 0 would lose its colour if either step multiplied by
    // alpha.
    EXPECT_EQ(decoded.value().pixels, image.pixels);
}

TEST(ClipboardBitmap, Dibv5HoldsBgraBottomRowFirst) {
    const RgbaImage image{2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    const Bytes dib = dibv5_from_rgba(image);
    BITMAPV5HEADER header;
    // The header is followed directly by 2 x 2 x 4 = 16 pixel bytes. A wrong size stops the test
    // here, before memcpy reads a whole header from dib.
    ASSERT_EQ(dib.size(), sizeof(header) + 16);
    std::memcpy(&header, dib.data(), sizeof(header));
    EXPECT_EQ(header.bV5Width, 2);
    // In a DIB a positive height means the bottom row comes first; a top-down bitmap would have
    // -2.
    EXPECT_EQ(header.bV5Height, 2);
    EXPECT_EQ(header.bV5AlphaMask, 0xff000000u);
    // The source's lower row, 9 to 16, comes first, and red and blue change places while alpha
    // stays: 9, 10, 11, 12 becomes 11, 10, 9, 12.
    EXPECT_EQ(Bytes(dib.begin() + sizeof(header), dib.end()),
              (Bytes{11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}));
}

// Puts the 8-bit RGBA fixture on the clipboard; wine.test.sh then reads it from
// the X side as image/png and compares its pixels.
TEST(Win32Clipboard, ImageAndItsPngGoOnTheClipboard) {
    auto image = WicImageDecoder().decode(kRgba8);
    ASSERT_TRUE(image.ok());
    Win32ClipboardService clipboard;
    const auto written = clipboard.write_image(image.value(), kRgba8);
    ASSERT_TRUE(written.ok()) << written.failure().description;

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIBV5));
    const UINT png_format = RegisterClipboardFormatW(L"PNG");
    // The clipboard owns this memory: it is locked for reading and unlocked, not freed, and must
    // be copied before CloseClipboard.
    HANDLE png = GetClipboardData(png_format);
    ASSERT_NE(png, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(png));
    EXPECT_EQ(Bytes(bytes, bytes + GlobalSize(png)), kRgba8);
    GlobalUnlock(png);
    CloseClipboard();
}

}  // namespace
}  // namespace quorvelle::windows_host

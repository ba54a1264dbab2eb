/*
 * Rewrites the pixels of an XImage as blue, green, red and alpha 255. default_screen_colours
 * supplies the description of pixel values that is_bgrx and convert_to_bgra work from. When
 * is_bgrx recognises the layout, rows are copied with only the fourth byte changed; other formats
 * go pixel by pixel through channel masks or a palette. Both ways write to a buffer the caller
 * must have sized at width * height * 4 bytes.
 */
#include "platform/linux/x11_pixel_conversion.hpp"

#include <X11/Xutil.h>

#include <bit>
#include <cstring>

namespace quorvelle::linux_host {
namespace {

constexpr std::uint8_t kOpaque = 255;

// One colour channel of a pixel value, widened or narrowed to 8 bits.
class Channel {
public:
    // A zero mask gets shift 0, because countr_zero would give the full width of the type and
    // shifting by that is undefined; such a channel reads 0. A mask of 0xf800 gives shift 11 and 5
    // bits.
    explicit Channel(unsigned long mask)
        : mask_(mask),
          shift_(mask ? std::countr_zero(mask) : 0),
          bits_(std::popcount(mask)) {
        if (bits_ > 0 && bits_ < 8) {
            // Exact rounding of value * 255 / max, so 0 stays 0 and max becomes 255.
            unsigned max = (1u << bits_) - 1;
            // With 5 bits max is 31, so value 16 becomes (4080 + 15) / 31 = 132. Seven bits, the
            // widest case here, fill all 128 entries.
            for (unsigned value = 0; value <= max; ++value)
                narrow_table_[value] = static_cast<std::uint8_t>((value * 255 + max / 2) / max);
        }
    }

    std::uint8_t operator()(unsigned long pixel) const {
        unsigned long value = (pixel & mask_) >> shift_;
        // Wider channels lose their low bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
        if (bits_ >= 8) return static_cast<std::uint8_t>(value >> (bits_ - 8));
        return narrow_table_[value];
    }

private:
    unsigned long mask_;
    int shift_;
    int bits_;
    std::uint8_t narrow_table_[128] = {};
};

unsigned long read_pixel(const std::uint8_t* p, int bytes_per_pixel, bool msb_first) {
    switch (bytes_per_pixel) {
    case 1:
        return p[0];
    case 2:
        return msb_first ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    case 3:
        return msb_first ? (p[0] << 16 | p[1] << 8 | p[2]) : (p[2] << 16 | p[1] << 8 | p[0]);
    default:
        // The cast keeps a top byte of 0x80 or more out of an int's sign bit, which would spread
        // ones through the upper half of a 64-bit result.
        return msb_first ? (static_cast<unsigned long>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                         : (static_cast<unsigned long>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    }
}

// Four pixels per step as one 16-byte vector (SSE2 / NEON), so each row is a run
// of plain loads, ORs and stores: this loop is most of a capture's CPU time.
// `in` and `out` may be the same memory.
using FourPixels = std::uint32_t __attribute__((vector_size(16)));

void copy_opaque(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    // The fourth byte in memory is the top byte of a little-endian word and the bottom byte of a
    // big-endian one.
    constexpr std::uint32_t alpha = std::endian::native == std::endian::little ? 0xff000000u : 0xffu;
    constexpr FourPixels alpha4 = {alpha, alpha, alpha, alpha};
    std::size_t x = 0;
    for (; x + 4 <= count; x += 4) {
        FourPixels pixels;
        // memcpy needs no alignment of the rows. With 7 pixels this loop runs once and the one
        // below handles the last 3.
        std::memcpy(&pixels, in + x * 4, sizeof pixels);
        pixels |= alpha4;
        std::memcpy(out + x * 4, &pixels, sizeof pixels);
    }
    for (; x < count; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in + x * 4, 4);
        pixel |= alpha;
        std::memcpy(out + x * 4, &pixel, 4);
    }
}

void convert_bgrx(const XImage& image, std::uint8_t* out) {
    const auto row_bytes = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y, out += row_bytes) {
        // Input rows lie bytes_per_line apart, which may include padding that the output leaves
        // out.
        const auto* in = reinterpret_cast<const std::uint8_t*>(image.data) +
                         static_cast<std::size_t>(y) * image.bytes_per_line;
        copy_opaque(in, out, static_cast<std::size_t>(image.width));
    }
}

void convert_any(const XImage& image, const PixelColours& colours, std::uint8_t* out) {
    const Channel red(colours.red_mask), green(colours.green_mask), blue(colours.blue_mask);
    // Pixels of 8, 16, 24 or 32 bits are read straight from memory; others, such as 4-bit ones, go
    // through XGetPixel.
    const bool whole_bytes = image.bits_per_pixel % 8 == 0 && image.bits_per_pixel <= 32;
    const int bytes_per_pixel = image.bits_per_pixel / 8;
    const bool msb_first = image.byte_order == MSBFirst;
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(image.data) +
                          static_cast<std::size_t>(y) * image.bytes_per_line;
        for (int x = 0; x < image.width; ++x, out += 4) {
            unsigned long pixel =
                whole_bytes ? read_pixel(row + static_cast<std::size_t>(x) * bytes_per_pixel,
                                         bytes_per_pixel, msb_first)
                            : XGetPixel(const_cast<XImage*>(&image), x, y);
            if (colours.palette.empty()) {
                out[0] = blue(pixel);
                out[1] = green(pixel);
                out[2] = red(pixel);
            } else if (pixel < colours.palette.size()) {
                std::memcpy(out, colours.palette[pixel].data(), 3);
            } else {
                std::memset(out, 0, 3);
            }
            out[3] = kOpaque;
        }
    }
}

}  // namespace

bool is_bgrx(const XImage& image, const PixelColours& colours) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && colours.palette.empty() &&
           colours.red_mask == 0xff0000 && colours.green_mask == 0x00ff00 &&
           colours.blue_mask == 0x0000ff;
}

void make_opaque(std::uint8_t* pixels, std::size_t count) {
    copy_opaque(pixels, pixels, count);
}

PixelColours default_screen_colours(Display* display) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    PixelColours colours{visual->red_mask, visual->green_mask, visual->blue_mask, {}};
    if (visual->c_class == TrueColor || visual->c_class == DirectColor) return colours;

    std::vector<XColor> cells(static_cast<std::size_t>(visual->map_entries));
    // XQueryColors looks up the pixel named in each cell, so cell i receives the colour of pixel
    // value i and the palette can be indexed by pixel.
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
    XQueryColors(display, DefaultColormap(display, screen), cells.data(),
                 static_cast<int>(cells.size()));
    colours.palette.reserve(cells.size());
    for (const XColor& cell : cells) {
        // XColor channels have 16 bits and the high byte is kept, so 0xffff becomes 255. The order
        // matches the output, which lets convert_any copy three bytes at once.
        colours.palette.push_back({static_cast<std::uint8_t>(cell.blue >> 8),
                                   static_cast<std::uint8_t>(cell.green >> 8),
                                   static_cast<std::uint8_t>(cell.red >> 8)});
    }
    return colours;
}

void convert_to_bgra(const XImage& image, const PixelColours& colours, std::uint8_t* out) {
    if (is_bgrx(image, colours))
        convert_bgrx(image, out);
    else
        convert_any(image, colours, out);
}

}  // namespace quorvelle::linux_host

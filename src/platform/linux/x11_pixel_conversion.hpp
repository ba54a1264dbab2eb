// Turns the pixels of an X image, in whatever format the X server's visual uses,
// into the program's capture format: blue, green, red, alpha 255, rows back to back.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvelle::linux_host {

// How the pixel values of a screen turn into colours: through the channel masks
// (TrueColor and DirectColor visuals, the latter taken as identity ramps), or
// through a palette indexed by pixel value (visuals with a colour map).
struct PixelColours {
    unsigned long red_mask = 0;
    unsigned long green_mask = 0;
    unsigned long blue_mask = 0;
    // Blue, green, red per pixel value; empty for visuals read through the masks.
    std::vector<std::array<std::uint8_t, 3>> palette;
};

// The colours of the default visual of the display's default screen (asks the
// server for the colour map when the visual has one).
PixelColours default_screen_colours(Display* display);

// Whether the image holds the usual X screen's pixels: 32 bits stored blue,
// green, red, unused. Those are the capture format once the unused byte is 255.
bool is_bgrx(const XImage& image, const PixelColours& colours);

// Sets the fourth byte of `count` pixels of 4 bytes to 255, in place.
void make_opaque(std::uint8_t* pixels, std::size_t count);

// Writes image.width * image.height * 4 bytes to out: blue, green, red, alpha
// 255 per pixel, top row first, rows back to back.
void convert_to_bgra(const XImage& image, const PixelColours& colours, std::uint8_t* out);

}  // namespace quorvelle::linux_host

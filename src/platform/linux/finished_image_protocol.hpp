// How an overlay page hands its finished image to the program without crossing
// the page scheme (a large request body crawls through it): the page extension
// gives each page window.__quorvelleSendPixels(width, height, pixels), pixels
// being width × height × 4 RGBA bytes in a typed array. It answers true once it
// has sent the page's view a user message with this name, no parameters and one
// sealed memfd holding the whole "copy_pixels" request body (width and height
// as 32-bit little-endian numbers, then the pixels); false when it could not,
// and the page then sends the body as a request instead. The program runs
// "copy_pixels" with that body for the view's window.
#pragma once

#include <cstdint>

namespace quorvelle::linux_host {

inline constexpr char kFinishedImageMessage[] = "quorvelle-finished-image";
inline constexpr char kFinishedImageFunction[] = "__quorvelleSendPixels";
// The largest body taken this way: a 16384 × 16384 image and its 8 bytes of size.
inline constexpr std::uint64_t kFinishedImageMaxBytes = std::uint64_t{16384} * 16384 * 4 + 8;

}  // namespace quorvelle::linux_host

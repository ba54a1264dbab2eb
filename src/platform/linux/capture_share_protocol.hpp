// How a captured monitor reaches an overlay page without crossing the page
// scheme: the program sends the page's web process a user message with this
// name, parameters "(uuu)" (monitor index, width, height) and one sealed memfd
// holding width × height × 4 BGRA bytes. The page extension copies them, as
// RGBA, into a new ArrayBuffer and sets the page's window.__quorvelleSharedCapture
// to {index, width, height, order: "rgba", bytes}.
#pragma once

#include <cstdint>

namespace quorvelle::linux_host {

inline constexpr char kCaptureShareMessage[] = "quorvelle-capture";
inline constexpr char kCaptureShareParameters[] = "(uuu)";
inline constexpr char kCaptureShareGlobal[] = "__quorvelleSharedCapture";
// The byte order of the pixels the page is given.
inline constexpr char kCaptureShareOrder[] = "rgba";
// The largest capture handed over this way (a 16384 × 16384 monitor).
inline constexpr std::uint64_t kCaptureShareMaxBytes = std::uint64_t{16384} * 16384 * 4;

}  // namespace quorvelle::linux_host

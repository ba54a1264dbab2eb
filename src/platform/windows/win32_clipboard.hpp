// The clipboard image: CF_DIBV5 (straight alpha, for every Windows program) and
// the registered "PNG" format holding the page's own PNG bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle::windows_host {

// A packed CF_DIBV5: BITMAPV5HEADER with the BGRA masks and sRGB, then the
// pixels bottom row first, converted from RGBA.
std::vector<std::uint8_t> dibv5_from_rgba(const RgbaImage& image);

class Win32ClipboardService : public ClipboardService {
public:
    // From any thread: the clipboard belongs to a hidden window of that thread
    // while it is written.
    Outcome write_image(RgbaImage image, std::vector<std::uint8_t> png) override;
};

}  // namespace quorvelle::windows_host

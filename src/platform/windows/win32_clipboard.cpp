/*
 * Puts one image on the clipboard as a packed bitmap built from its RGBA pixels, plus the caller's
 * PNG bytes when there are any. The write opens the clipboard under a temporary window, empties
 * it, hands over global memory blocks and closes it again. A block belongs to this code until
 * SetClipboardData accepts it, so only refused blocks are freed here.
 */
#include "platform/windows/win32_clipboard.hpp"

#include <windows.h>

#include <cstring>

#include "platform/windows/event_loop.hpp"
#include "platform/windows/system_error.hpp"

namespace quorvelle::windows_host {
namespace {

// Global memory holding the bytes, for SetClipboardData (which then owns it).
HGLOBAL global_copy(const void* data, std::size_t size) {
    // The clipboard takes only moveable memory, so the handle must be locked to get an address for
    // the copy and unlocked again before it is handed over.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) return nullptr;
    std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

std::vector<std::uint8_t> dibv5_from_rgba(const RgbaImage& image) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = static_cast<LONG>(image.width);
    header.bV5Height = static_cast<LONG>(image.height);  // bottom row first, as readers expect
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5SizeImage = image.width * image.height * 4;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    header.bV5CSType = LCS_sRGB;
    header.bV5Intent = LCS_GM_IMAGES;
    std::vector<std::uint8_t> dib(sizeof(header) + header.bV5SizeImage);
    std::memcpy(dib.data(), &header, sizeof(header));
    std::uint8_t* out = dib.data() + sizeof(header);
    for (std::uint32_t row = 0; row < image.height; ++row) {
        // For a 3 x 2 image, output row 0 starts at input byte (2 - 1 - 0) * 3 * 4 = 12, the
        // bottom row.
        const std::uint8_t* in = &image.pixels[std::size_t{image.height - 1 - row} * image.width * 4];
        for (std::uint32_t x = 0; x < image.width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    return dib;
}

Outcome Win32ClipboardService::write_image(RgbaImage image, std::vector<std::uint8_t> png) {
    MessageWindow owner(L"QuorvelleClipboardOwner", nullptr);
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    // Sleeps 25 ms after each of up to 20 failed tries, so a busy clipboard blocks the caller for
    // about half a second.
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(owner.handle())); ++attempt) Sleep(25);
    if (!opened) return system_failure("a área de transferência está ocupada", GetLastError());
    EmptyClipboard();
    const auto dib = dibv5_from_rgba(image);
    Outcome outcome;
    HGLOBAL dib_memory = global_copy(dib.data(), dib.size());
    if (dib_memory == nullptr || SetClipboardData(CF_DIBV5, dib_memory) == nullptr) {
        outcome = system_failure("a imagem não coube na área de transferência", GetLastError());
        if (dib_memory) GlobalFree(dib_memory);
    } else if (!png.empty()) {
        static const UINT png_format = RegisterClipboardFormatW(L"PNG");
        HGLOBAL png_memory = global_copy(png.data(), png.size());
        // A PNG that cannot be added leaves the outcome a success, because the bitmap is already
        // in place.
        if (png_memory && SetClipboardData(png_format, png_memory) == nullptr) GlobalFree(png_memory);
    }
    CloseClipboard();
    return outcome;
}

}  // namespace quorvelle::windows_host

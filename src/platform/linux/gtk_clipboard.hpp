// The clipboard image writer on GTK.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Puts images on the CLIPBOARD selection as image/png (the PNG given, as it is)
// and every other image format GTK can write, served from this process for as
// long as it runs.
class GtkClipboardService : public ClipboardService {
public:
    // Any thread; the clipboard is claimed on the main loop, which this waits for.
    Outcome write_image(const RgbaImage& image, std::span<const std::uint8_t> png) override;

    // Hands the clipboard's image (as PNG) to a clipboard manager, when one runs,
    // so it outlives the program. Call before quitting while the main loop still
    // serves requests (or on it); waits until the manager has it.
    void store_for_quit();
};

}  // namespace quorvelle::linux_host

// The clipboard image writer on GTK.
#pragma once

#include "platform/services.hpp"

#include <chrono>

namespace quorvelle::linux_host {

// Puts images on the CLIPBOARD selection as image/png (the PNG given, as it is)
// and every other image format GTK can write, served from this process for as
// long as it runs.
class GtkClipboardService : public ClipboardService {
public:
    // Any thread; the clipboard is claimed on the main loop, which this waits for.
    Outcome write_image(RgbaImage image, std::vector<std::uint8_t> png) override;

    // Hands the clipboard's image (as PNG) to a clipboard manager, when one runs
    // and the image is still ours, so it outlives the program. Call before
    // quitting, on the main loop or while it still serves requests; waits until
    // the manager has it, but never longer than longest_wait.
    void store_for_quit(std::chrono::milliseconds longest_wait = std::chrono::seconds(2));
};

}  // namespace quorvelle::linux_host

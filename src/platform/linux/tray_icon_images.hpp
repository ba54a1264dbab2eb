// The application icon for the tray, decoded once from PNG files at several
// sizes and handed out in the shapes the two tray protocols want.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

#include "platform/linux/tray_gobject_ptr.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

class TrayIconImages {
public:
    // Decodes every PNG; a file that is not a PNG image, or no file at all, is a Failure.
    static Result<TrayIconImages> decode(const std::vector<std::vector<std::uint8_t>>& pngs);

    // The image that suits a square slot of `size` pixels best: the smallest one
    // at least that large, else the largest.
    GdkPixbuf* for_size(int size) const;

    // Every image as a StatusNotifierItem pixmap list, type a(iiay): width,
    // height and ARGB32 pixels in network byte order, smallest first. Floating.
    GVariant* sni_pixmaps() const;

private:
    std::vector<GObjectPtr<GdkPixbuf>> images_;  // smallest first
};

}  // namespace quorvelle::linux_host

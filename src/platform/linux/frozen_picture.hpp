// The frozen picture of one monitor, painted by the program itself the moment
// the capture exists: the captured pixels under the overlay page's dim colour,
// in a borderless window lying over the monitor. It covers the wait for the
// overlay page, whose first frame after a show takes a web engine's time, and
// goes away once the page's own window lies on top of it.
//
// Main loop only.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

class FrozenPicture {
public:
    FrozenPicture();
    ~FrozenPicture();
    FrozenPicture(const FrozenPicture&) = delete;
    FrozenPicture& operator=(const FrozenPicture&) = delete;

    // Shows the pixels at (x, y) in logical pixels, sized to them divided by the
    // window's scale. The buffer is kept, not copied, until hidden. A buffer whose
    // bytes do not match its size shows nothing.
    void show(int x, int y, std::shared_ptr<const CaptureBuffer> pixels);
    // Unmaps the window and lets the pixels go.
    void hide();
    bool shown() const;

    // How long the picture stays at most when no page takes over: it holds no
    // keyboard, so the user must never be left behind a picture alone.
    static constexpr guint kLongestShowMs = 3000;

private:
    static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);

    GtkWidget* window_;
    std::shared_ptr<const CaptureBuffer> pixels_;
    unsigned long pixmap_ = 0;  // an X Pixmap over the pixels' segment, when they lie in one
    cairo_surface_t* surface_ = nullptr;
    guint time_limit_ = 0;
};

}  // namespace quorvelle::linux_host

#include "platform/linux/frozen_picture.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>

#include "platform/linux/x11_shared_segments.hpp"

namespace quorvelle::linux_host {
namespace {

// The overlay page's dim mask (the ".ov-dim" pieces in ui/overlay/chrome.js), so
// the picture looks as the page will when it takes over.
constexpr double kDimRed = 20 / 255.0;
constexpr double kDimGreen = 12 / 255.0;
constexpr double kDimBlue = 4 / 255.0;
constexpr double kDimAlpha = 0.5;

// A pixmap of the X server made over the segment the capture already lies in,
// so painting the picture sends no pixels: the server reads them where it
// wrote them. None when the pixels lie elsewhere or the server refuses.
Pixmap pixmap_over_segment(GtkWidget* window, const CaptureBuffer& pixels) {
    const auto place = attached_place_of(pixels.bytes.data(), pixels.bytes.size());
    GdkDisplay* display = gtk_widget_get_display(window);
    if (!place || !GDK_IS_X11_DISPLAY(display)) return None;
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const int screen = DefaultScreen(xdisplay);
    if (DefaultDepth(xdisplay, screen) != 24 || XShmPixmapFormat(xdisplay) != ZPixmap) return None;
    XShmSegmentInfo segment{};
    segment.shmseg = place->segment;
    auto* data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(pixels.bytes.data()));
    segment.shmaddr = data - place->offset;
    gdk_x11_display_error_trap_push(display);
    const Pixmap pixmap = XShmCreatePixmap(xdisplay, RootWindow(xdisplay, screen), data, &segment,
                                           pixels.width, pixels.height, 24);
    if (gdk_x11_display_error_trap_pop(display) != 0) return None;
    return pixmap;
}

}  // namespace

FrozenPicture::FrozenPicture() : window_(gtk_window_new(GTK_WINDOW_POPUP)) {
    g_object_ref_sink(window_);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), TRUE);
    gtk_window_set_accept_focus(GTK_WINDOW(window_), FALSE);
    gtk_widget_set_app_paintable(window_, TRUE);
    g_signal_connect(window_, "draw", G_CALLBACK(on_draw), this);
    gtk_widget_realize(window_);  // the X window exists before the first capture
    // The pointer passes through to what lies below, as if the picture were not
    // there: the overlay page, once on top, sees the pointer and keyboard exactly
    // as it would without the picture (no crossing when the picture goes).
    cairo_region_t* nowhere = cairo_region_create();
    gtk_widget_input_shape_combine_region(window_, nowhere);
    cairo_region_destroy(nowhere);
}

FrozenPicture::~FrozenPicture() {
    hide();
    gtk_widget_destroy(window_);
    g_object_unref(window_);
}

void FrozenPicture::show(int x, int y, std::shared_ptr<const CaptureBuffer> pixels) {
    hide();
    if (!pixels || pixels->width == 0 || pixels->height == 0 ||
        pixels->bytes.size() != std::size_t{pixels->width} * pixels->height * 4) {
        return;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, static_cast<int>(pixels->width));
    if (stride != static_cast<int>(pixels->width) * 4) return;
    // Blue, green, red, alpha bytes are what cairo's RGB24 holds on a
    // little-endian machine: the capture is drawn where it lies.
    if (G_BYTE_ORDER != G_LITTLE_ENDIAN) return;
    pixels_ = std::move(pixels);
    pixmap_ = pixmap_over_segment(window_, *pixels_);
    // From a server pixmap the picture is painted straight into the window:
    // the server copies and dims it in place, one monitor-sized buffer fewer to
    // fill and copy (at 3840x2160, painted after 24 ms instead of 37). What shows
    // for a moment before the dimming is the capture itself, the very picture
    // the screen already shows. Pixels from this process go through GTK's
    // buffer, which sends them over shared memory in one piece.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(window_, pixmap_ == None);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (pixmap_ != None) {
        Display* xdisplay = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(window_));
        Visual* visual = DefaultVisual(xdisplay, DefaultScreen(xdisplay));
        surface_ =
            cairo_xlib_surface_create(xdisplay, pixmap_, visual, static_cast<int>(pixels_->width),
                                      static_cast<int>(pixels_->height));
    } else {
        surface_ = cairo_image_surface_create_for_data(
            const_cast<std::uint8_t*>(pixels_->bytes.data()), CAIRO_FORMAT_RGB24,
            static_cast<int>(pixels_->width), static_cast<int>(pixels_->height), stride);
    }
    const int scale = std::max(1, gtk_widget_get_scale_factor(window_));
    cairo_surface_set_device_scale(surface_, scale, scale);
    const int width = static_cast<int>(pixels_->width) / scale;
    const int height = static_cast<int>(pixels_->height) / scale;
    gtk_widget_set_size_request(window_, width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    gtk_window_move(GTK_WINDOW(window_), x, y);
    gtk_widget_show(window_);
    time_limit_ = g_timeout_add(kLongestShowMs, [](gpointer self) {
        auto& picture = *static_cast<FrozenPicture*>(self);
        picture.time_limit_ = 0;  // this source ends with the call
        picture.hide();
        return G_SOURCE_REMOVE;
    }, this);
}

void FrozenPicture::hide() {
    if (time_limit_ != 0) g_source_remove(time_limit_);
    time_limit_ = 0;
    gtk_widget_hide(window_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (pixmap_ != None)
        XFreePixmap(GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(window_)), pixmap_);
    pixmap_ = None;
    pixels_.reset();
}

bool FrozenPicture::shown() const {
    return gtk_widget_get_visible(window_) != FALSE;
}

gboolean FrozenPicture::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto& picture = *static_cast<FrozenPicture*>(self);
    if (picture.surface_ == nullptr) return TRUE;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture.surface_, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, kDimRed, kDimGreen, kDimBlue, kDimAlpha);
    cairo_paint(cr);
    return TRUE;
}

}  // namespace quorvelle::linux_host

/*
 * Fetches a rectangle of the root window through MIT-SHM or, failing that, XGetImage, and returns
 * it as blue, green, red and alpha 255. read() picks the route and gives up shared memory for good
 * once it proves unusable. On the shared route the capture takes over the leased segment when the
 * server's layout already fits, and otherwise gets a converted copy; the plain route converts into
 * fresh memory.
 */
#include "platform/linux/x11_screen_reader.hpp"

#include <X11/Xutil.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/linux/large_blocks.hpp"
#include "platform/linux/x11_error_trap.hpp"

namespace quorvelle::linux_host {
namespace {

struct ImageDeleter {
    void operator()(XImage* image) const {
        XDestroyImage(image);
    }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

void prepare(CaptureBuffer& buffer, const MonitorRect& rect) {
    buffer.width = rect.width;
    buffer.height = rect.height;
    const auto bytes = static_cast<std::size_t>(rect.width) * rect.height * 4;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(bytes);
    // The call sits between the two because reserve fixes the address, and resize, staying within
    // that capacity, does not move the block but writes zeros to every byte.
    map_large_block_now(pixels.data(), bytes);
    pixels.resize(bytes);
    buffer.bytes = std::move(pixels);
}

}  // namespace

X11ScreenReader::X11ScreenReader(Display* display)
    : display_(display),
      visual_(DefaultVisual(display, DefaultScreen(display))),
      depth_(DefaultDepth(display, DefaultScreen(display))),
      colours_(default_screen_colours(display)),
      shm_usable_(XShmQueryExtension(display)),
      segments_(X11SharedSegments::create(display)) {}

X11ScreenReader::~X11ScreenReader() {
    // segments_ is a shared pointer, so letting go of it need not end the object; detaching here
    // happens while the display is still open.
    segments_->detach_all();
}

std::optional<CaptureBuffer> X11ScreenReader::read(const MonitorRect& rect) {
    // A colour map may have changed since the last read.
    if (!colours_.palette.empty()) colours_ = default_screen_colours(display_);
    CaptureBuffer buffer;
    if (shm_usable_) {
        switch (read_shared(rect, buffer)) {
        case SharedRead::Done:
            return buffer;
        case SharedRead::NoSegment:
            // The server cannot reach this process's memory (a remote display,
            // for one): it never will.
            if (segments_->server_refused()) stop_sharing();
            // Only this read falls back to the plain route; the next one tries shared memory again
            // unless stop_sharing ran.
            break;
        case SharedRead::Failed:
            // If a plain read of the same rect works, the failure was shared
            // memory's own, so stop using it.
            if (!read_plain(rect, buffer)) return std::nullopt;
            stop_sharing();
            return buffer;
        }
    }
    if (read_plain(rect, buffer)) return buffer;
    return std::nullopt;
}

X11ScreenReader::SharedRead X11ScreenReader::read_shared(const MonitorRect& rect,
                                                         CaptureBuffer& buffer) {
    // XShmCreateImage keeps a pointer to this struct in the image, so it can be filled in after
    // the lease below, and it must outlive the image.
    XShmSegmentInfo segment{};
    ImagePtr image(XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                   nullptr, &segment, rect.width, rect.height));
    if (!image) return SharedRead::NoSegment;
    const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * rect.height;
    X11SharedSegments::Lease lease = segments_->lease(bytes);
    if (!lease.segment) return SharedRead::NoSegment;
    segment = *lease.segment;
    image->data = segment.shmaddr;

    X11ErrorTrap trap(display_);
    const bool read = XShmGetImage(display_, DefaultRootWindow(display_), image.get(), rect.x,
                                   rect.y, AllPlanes);
    const bool ok = read && trap.sync_and_take_error() == 0;
    const auto pixels = static_cast<std::size_t>(rect.width) * rect.height;
    // The capture format has no padding between rows, so a segment can be lent only without any: a
    // width of 1920 needs exactly 7680 bytes per line.
    const bool rows_back_to_back =
        static_cast<std::size_t>(image->bytes_per_line) == rect.width * std::size_t{4};
    if (ok && is_bgrx(*image, colours_) && rows_back_to_back) {
        // The server wrote the capture format but for the fourth byte: the
        // capture keeps the segment.
        make_opaque(lease.data, pixels);
        buffer.width = rect.width;
        buffer.height = rect.height;
        buffer.bytes = PixelBytes(lease.data, pixels * 4, std::move(lease.keeper));
    } else if (ok) {
        prepare(buffer, rect);
        convert_to_bgra(*image, colours_, buffer.bytes.data());
    }
    image->data = nullptr;  // the segment is not the image's to free
    return ok ? SharedRead::Done : SharedRead::Failed;
}

bool X11ScreenReader::read_plain(const MonitorRect& rect, CaptureBuffer& buffer) {
    // Xlib's default error handler ends the process, so the trap must be in place before a request
    // that a bad rect can make fail.
    X11ErrorTrap trap(display_);
    ImagePtr image(XGetImage(display_, DefaultRootWindow(display_), rect.x, rect.y, rect.width,
                             rect.height, AllPlanes, ZPixmap));
    if (trap.sync_and_take_error() != 0 || !image) return false;
    prepare(buffer, rect);
    convert_to_bgra(*image, colours_, buffer.bytes.data());
    return true;
}

void X11ScreenReader::stop_sharing() {
    // Nothing sets this back to true. segments_ itself stays, since the destructor and
    // drop_unused_segments still call it.
    shm_usable_ = false;
    segments_->detach_all();
}

}  // namespace quorvelle::linux_host

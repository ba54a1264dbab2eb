// Reads rectangles of an X screen into capture buffers, through a shared-memory
// segment kept attached between reads (MIT-SHM), or plain XGetImage where
// shared memory is missing or fails.
#pragma once

#include "platform/services.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <optional>

#include "platform/linux/x11_pixel_conversion.hpp"

namespace quorvelle::linux_host {

class X11ScreenReader {
public:
    // The display stays owned by the caller and must outlive the reader.
    explicit X11ScreenReader(Display* display);
    ~X11ScreenReader();
    X11ScreenReader(const X11ScreenReader&) = delete;
    X11ScreenReader& operator=(const X11ScreenReader&) = delete;

    // The pixels of the rect of the default screen's root window; nothing when
    // the server cannot deliver them (for example a rect outside the screen).
    std::optional<CaptureBuffer> read(const MonitorRect& rect);

    // Whether reads go through shared memory (false once the server failed to
    // use it).
    bool uses_shared_memory() const { return shm_usable_; }

private:
    enum class SharedRead {
        Done,
        NoSegment,  // no segment of that size this time (system limits)
        Failed,     // the server did not deliver the pixels
    };
    SharedRead read_shared(const MonitorRect& rect, CaptureBuffer& buffer);
    bool read_plain(const MonitorRect& rect, CaptureBuffer& buffer);
    bool ensure_segment(std::size_t bytes);
    void release_segment();

    Display* display_;
    Visual* visual_;
    int depth_;
    PixelColours colours_;
    bool shm_usable_;
    XShmSegmentInfo segment_{};
    std::size_t segment_size_ = 0;  // 0 while no segment is attached
};

}  // namespace quorvelle::linux_host

// Reads rectangles of an X screen into capture buffers, through shared-memory
// segments kept attached between reads (MIT-SHM), or plain XGetImage where
// shared memory is missing or fails. On the usual screen format the capture is
// the segment the server wrote, lent until the capture is dropped.
#pragma once

#include "platform/services.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/linux/x11_pixel_conversion.hpp"
#include "platform/linux/x11_shared_segments.hpp"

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

    // Lets go of the segments no read has used since the last call (those of
    // monitors that are gone). Call it after each round of reads.
    void drop_unused_segments() { segments_->drop_unused(); }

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
    void stop_sharing();

    Display* display_;
    Visual* visual_;
    int depth_;
    PixelColours colours_;
    bool shm_usable_;
    std::shared_ptr<X11SharedSegments> segments_;
};

}  // namespace quorvelle::linux_host

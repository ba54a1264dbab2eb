#include "platform/linux/x11_screen_reader.hpp"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <memory>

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
    buffer.bytes.reserve(bytes);
    map_large_block_now(buffer.bytes.data(), bytes);
    buffer.bytes.resize(bytes);
}

}  // namespace

X11ScreenReader::X11ScreenReader(Display* display)
    : display_(display),
      visual_(DefaultVisual(display, DefaultScreen(display))),
      depth_(DefaultDepth(display, DefaultScreen(display))),
      colours_(default_screen_colours(display)),
      shm_usable_(XShmQueryExtension(display)) {}

X11ScreenReader::~X11ScreenReader() {
    release_segment();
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
            break;
        case SharedRead::Failed:
            // If a plain read of the same rect works, the failure was shared
            // memory's own, so stop using it.
            if (!read_plain(rect, buffer)) return std::nullopt;
            shm_usable_ = false;
            release_segment();
            return buffer;
        }
    }
    if (read_plain(rect, buffer)) return buffer;
    return std::nullopt;
}

X11ScreenReader::SharedRead X11ScreenReader::read_shared(const MonitorRect& rect,
                                                         CaptureBuffer& buffer) {
    ImagePtr image(XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                   nullptr, &segment_, rect.width, rect.height));
    if (!image) return SharedRead::NoSegment;
    const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * rect.height;
    if (!ensure_segment(bytes)) return SharedRead::NoSegment;
    image->data = segment_.shmaddr;

    X11ErrorTrap trap(display_);
    const bool read = XShmGetImage(display_, DefaultRootWindow(display_), image.get(), rect.x,
                                   rect.y, AllPlanes);
    const bool ok = read && trap.sync_and_take_error() == 0;
    if (ok) {
        prepare(buffer, rect);
        convert_to_bgra(*image, colours_, buffer.bytes.data());
    }
    image->data = nullptr;  // the segment is not the image's to free
    return ok ? SharedRead::Done : SharedRead::Failed;
}

bool X11ScreenReader::read_plain(const MonitorRect& rect, CaptureBuffer& buffer) {
    X11ErrorTrap trap(display_);
    ImagePtr image(XGetImage(display_, DefaultRootWindow(display_), rect.x, rect.y, rect.width,
                             rect.height, AllPlanes, ZPixmap));
    if (trap.sync_and_take_error() != 0 || !image) return false;
    prepare(buffer, rect);
    convert_to_bgra(*image, colours_, buffer.bytes.data());
    return true;
}

bool X11ScreenReader::ensure_segment(std::size_t bytes) {
    if (segment_size_ >= bytes) return true;
    release_segment();

    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    segment_.shmid = id;
    segment_.shmaddr = static_cast<char*>(address);
    segment_.readOnly = False;

    X11ErrorTrap trap(display_);
    const bool attached = XShmAttach(display_, &segment_) && trap.sync_and_take_error() == 0;
    // Marked for removal now: the system frees it once both sides have detached,
    // even if this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        // The server cannot reach this process's memory (a remote display, for
        // one): it never will.
        shmdt(address);
        segment_ = {};
        shm_usable_ = false;
        return false;
    }
    segment_size_ = bytes;
    return true;
}

void X11ScreenReader::release_segment() {
    if (segment_size_ == 0) return;
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    segment_ = {};
    segment_size_ = 0;
}

}  // namespace quorvelle::linux_host

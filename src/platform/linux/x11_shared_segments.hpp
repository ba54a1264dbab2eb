// Shared-memory segments attached to the X server (MIT-SHM) that the screen is
// read into. A segment is lent out for as long as a capture holds the pixels in
// it and taken back when the capture is dropped, on whatever thread; segments
// are kept for the next reads, since a fresh segment costs the server a page
// fault for every page it first writes.
//
// Everything but giving a segment back must happen on the thread that uses the
// display.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvelle::linux_host {

// Where `size` bytes at `bytes` lie in a segment some X11SharedSegments has
// attached to the server: the segment's id there, which another connection to
// the same server may name too (to draw from the segment without sending the
// pixels), and their offset in it. Nothing for any other memory.
struct AttachedPlace {
    ShmSeg segment = 0;
    std::size_t offset = 0;
};
std::optional<AttachedPlace> attached_place_of(const std::uint8_t* bytes, std::size_t size);

class X11SharedSegments : public std::enable_shared_from_this<X11SharedSegments> {
public:
    struct Lease {
        XShmSegmentInfo* segment = nullptr;  // null when no segment could be had
        std::uint8_t* data = nullptr;
        std::shared_ptr<void> keeper;  // the segment goes back when the last copy is gone
    };

    // The display stays owned by the caller; call detach_all before closing it.
    static std::shared_ptr<X11SharedSegments> create(Display* display);
    ~X11SharedSegments();
    X11SharedSegments(const X11SharedSegments&) = delete;
    X11SharedSegments& operator=(const X11SharedSegments&) = delete;

    // A free segment of at least `bytes`, attached to the server; none when
    // the system will not make one or the server cannot attach it (then it
    // never will: a remote display, for one; see server_refused).
    Lease lease(std::size_t bytes);

    // Detaches from the server and unmaps the free segments not lent out since
    // the last call, so segments of monitors that are gone do not stay.
    void drop_unused();

    // Detaches every segment from the server; lent segments stay mapped until
    // they come back. Nothing is lent after this.
    void detach_all();

    bool server_refused() const { return server_refused_; }

private:
    struct Segment {
        XShmSegmentInfo info{};
        std::size_t size = 0;
        bool lent = false;
        bool lent_since_drop = false;
        bool attached = false;
    };

    explicit X11SharedSegments(Display* display) : display_(display) {}
    std::unique_ptr<Segment> make_segment(std::size_t bytes);
    void detach(Segment& segment);
    void give_back(Segment* segment);

    Display* display_;
    bool server_refused_ = false;
    bool detached_ = false;
    std::mutex mutex_;  // guards the list and the lent flags
    std::vector<std::unique_ptr<Segment>> segments_;
};

}  // namespace quorvelle::linux_host

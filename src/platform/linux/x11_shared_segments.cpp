/*
 * Keeps a pool of System V shared-memory segments, mapped here and attached to the X server, so
 * that successive reads can reuse them. A lease takes the smallest free segment that fits or makes
 * a new one, and its keeper marks the segment free again. Each pool's mutex_ guards its list and
 * lent flags; the process-wide attached_mutex guards the table that attached_place_of searches.
 * detach_all takes the second while holding the first, so code holding attached_mutex must not
 * take mutex_.
 */
#include "platform/linux/x11_shared_segments.hpp"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/linux/x11_error_trap.hpp"

namespace quorvelle::linux_host {
namespace {

struct AttachedSegment {
    const std::uint8_t* address;
    std::size_t size;
    ShmSeg segment;
};

// Every segment attached to the server by any X11SharedSegments of the process.
std::mutex attached_mutex;
std::vector<AttachedSegment> attached;

void note_attached(const XShmSegmentInfo& info, std::size_t size) {
    std::lock_guard lock(attached_mutex);
    attached.push_back({reinterpret_cast<const std::uint8_t*>(info.shmaddr), size, info.shmseg});
}

void note_detached(const XShmSegmentInfo& info) {
    std::lock_guard lock(attached_mutex);
    std::erase_if(attached, [&info](const AttachedSegment& s) { return s.segment == info.shmseg; });
}

}  // namespace

std::optional<AttachedPlace> attached_place_of(const std::uint8_t* bytes, std::size_t size) {
    std::lock_guard lock(attached_mutex);
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    for (const AttachedSegment& s : attached) {
        const auto base = reinterpret_cast<std::uintptr_t>(s.address);
        // Testing size <= s.size first keeps the unsigned s.size - size from wrapping. With a
        // 4096-byte segment and size 1024, offsets up to 3072 match; 3073 would run past the end.
        if (start >= base && size <= s.size && start - base <= s.size - size)
            return AttachedPlace{s.segment, start - base};
    }
    return std::nullopt;
}

std::shared_ptr<X11SharedSegments> X11SharedSegments::create(Display* display) {
    return std::shared_ptr<X11SharedSegments>(new X11SharedSegments(display));
}

X11SharedSegments::~X11SharedSegments() {
    // Only reached once nothing is lent any more.
    for (const auto& segment : segments_) shmdt(segment->info.shmaddr);
}

X11SharedSegments::Lease X11SharedSegments::lease(std::size_t bytes) {
    Segment* chosen = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (detached_ || server_refused_) return {};
        for (const auto& segment : segments_) {
            if (segment->lent || segment->size < bytes) continue;
            // Best fit: with free segments of 8 and 6 MB, a request for 5 MB takes the 6 MB one.
            if (!chosen || segment->size < chosen->size) chosen = segment.get();
        }
        if (chosen) chosen->lent = chosen->lent_since_drop = true;
    }
    if (!chosen) {
        auto made = make_segment(bytes);
        if (!made) return {};
        chosen = made.get();
        chosen->lent = chosen->lent_since_drop = true;
        std::lock_guard lock(mutex_);
        segments_.push_back(std::move(made));
    }
    // The deleter frees no memory, it only clears the lent flag. Holding self keeps the pool, and
    // with it the mapping, alive until the last lease is gone.
    std::shared_ptr<void> keeper(chosen, [self = shared_from_this()](Segment* segment) {
        self->give_back(segment);
    });
    auto* data = reinterpret_cast<std::uint8_t*>(chosen->info.shmaddr);
    return {&chosen->info, data, std::move(keeper)};
}

std::unique_ptr<X11SharedSegments::Segment> X11SharedSegments::make_segment(std::size_t bytes) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    // Mapped in one go: the first read writes every page.
    madvise(address, bytes, MADV_POPULATE_WRITE);

    auto segment = std::make_unique<Segment>();
    segment->info.shmid = id;
    segment->info.shmaddr = static_cast<char*>(address);
    segment->info.readOnly = False;
    segment->size = bytes;
    X11ErrorTrap trap(display_);
    // A nonzero XShmAttach only says the request was issued; a refusal by the server comes later
    // as an X error, so the trap has to be asked as well.
    segment->attached = XShmAttach(display_, &segment->info) && trap.sync_and_take_error() == 0;
    // Marked for removal now that both sides hold it: the system frees it once
    // both have detached, even if this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (!segment->attached) {
        shmdt(address);
        server_refused_ = true;
        return nullptr;
    }
    note_attached(segment->info, bytes);
    return segment;
}

void X11SharedSegments::drop_unused() {
    std::vector<std::unique_ptr<Segment>> unused;
    {
        std::lock_guard lock(mutex_);
        auto kept = std::stable_partition(
            segments_.begin(), segments_.end(),
            [](const auto& segment) { return segment->lent || segment->lent_since_drop; });
        std::move(kept, segments_.end(), std::back_inserter(unused));
        segments_.erase(kept, segments_.end());
        // A segment still out starts the next round as used: returned right after this call, it
        // survives the next one and goes at the one after unless lent again.
        for (const auto& segment : segments_) segment->lent_since_drop = segment->lent;
    }
    // Done without mutex_, so give_back on other threads need not wait for the X round trips;
    // these segments are already out of the list and not lent.
    for (const auto& segment : unused) {
        detach(*segment);
        shmdt(segment->info.shmaddr);
    }
}

void X11SharedSegments::detach_all() {
    std::lock_guard lock(mutex_);
    detached_ = true;
    for (const auto& segment : segments_) detach(*segment);
}

void X11SharedSegments::detach(Segment& segment) {
    if (!segment.attached) return;
    note_detached(segment.info);
    XShmDetach(display_, &segment.info);
    // Waits until the server has handled the detach, before drop_unused unmaps the memory.
    XSync(display_, False);
    segment.attached = false;
}

void X11SharedSegments::give_back(Segment* segment) {
    std::lock_guard lock(mutex_);
    segment->lent = false;
}

}  // namespace quorvelle::linux_host

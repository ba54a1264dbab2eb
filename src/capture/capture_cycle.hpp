// One capture cycle at a time, from the request to the teardown: freeze every
// monitor, cover each with its overlay window once the overlay's page has
// announced itself, and forget everything again when the cycle ends.
//
// State, each part behind its own lock and never two locks at once:
//  - the cycle: whether one is open ("capturing"), its generation number (one
//    per claimed cycle), when it was claimed, whether its job has placed every
//    overlay, and which overlays were sent "overlay:init" before their page had
//    announced itself;
//  - the capture buffers, tagged with the generation that stored them;
//  - the monitor rects of the last successful capture;
//  - the labels of the overlays whose pages are ready.
// A capture job works for its own generation only: once that cycle has ended,
// it stores nothing and stops placing overlays, whatever a later cycle does.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <stop_token>
#include <string_view>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle {

class CaptureCycle {
public:
    CaptureCycle(WindowHost& windows, ScreenService& screen, Clock& clock)
        : windows_(windows), screen_(screen), clock_(clock) {}

    // The capture job; runs on a thread of its own until done, or until stop is
    // requested (the program quits): then it stops at once, also mid-wait. A request while a cycle is
    // open is dropped, unless that cycle is stranded: every overlay window of it
    // has gone (closed by the system), or it has been open for
    // kUnshownCycleLimit without any overlay on the screen. The user cannot end
    // such a cycle, so it is ended here and the request goes ahead. (A second
    // press right after the first still finds a young cycle and is dropped.)
    void run(std::stop_token stop);

    // How long an open cycle may go without a shown overlay before a new
    // request ends it: well beyond the longest wait for the pages.
    static constexpr std::chrono::seconds kUnshownCycleLimit{5};

    // Ends the cycle (also when none is open): forgets the buffers and the ready
    // pages, hides every overlay window and sends each "overlay:reset".
    void end();

    // Creates the overlay windows 0 .. count-1 that do not exist.
    void ensure_overlays(std::size_t count);

    // The page in the window with this label is ready for "overlay:init". A page
    // of the open cycle that announces itself only after the job gave up waiting
    // for it (and sent its "overlay:init" into the void) is sent it again now.
    void overlay_ready(std::string_view label);

    // Places the overlay over its monitor, then keeps it on top, shows and focuses it.
    void overlay_painted(std::string_view label);

    // A copy of buffer `index` of the open cycle; empty when there is none.
    std::vector<std::uint8_t> capture_bytes(std::uint64_t index) const;

private:
    using Generation = std::uint64_t;

    struct CycleState {
        bool capturing = false;
        Generation generation = 0;
        std::chrono::system_clock::time_point claimed_at{};
        bool placed = false;             // the job has handled every overlay
        std::size_t overlay_count = 0;   // overlays of the placed cycle
        // Overlays whose "overlay:init" went out before their page announced
        // itself and that have not painted yet.
        std::set<std::size_t> sent_unannounced;
    };
    // Buffers are shared, so a page can be handed one (megabytes copied) after
    // the lock is released.
    using SharedBuffer = std::shared_ptr<const CaptureBuffer>;
    struct StoredCaptures {
        Generation generation = 0;      // the cycle the buffers belong to
        Generation ended_through = 0;   // every cycle up to this one has ended
        std::vector<SharedBuffer> buffers;
    };
    struct BufferSize {
        std::uint32_t width;
        std::uint32_t height;
    };

    enum class PageWait { Ready, NotAnnounced, Abandoned };  // Abandoned: cycle ended or stop requested

    std::optional<Generation> claim();
    std::optional<Generation> try_claim(std::optional<CycleState>& open_cycle);
    bool is_stranded(const CycleState& cycle);
    bool any_overlay_exists(std::size_t count);
    bool any_overlay_shown();
    bool is_current(Generation generation) const;
    // Ends the cycle; with a generation, only when that cycle is still the open one.
    void end_cycle(std::optional<Generation> only);
    bool store(Generation generation, std::vector<SharedBuffer> buffers);
    // Hands the page of `label` the cycle's buffer `index`; its size, or nothing
    // when the cycle has ended or has no such buffer.
    std::optional<BufferSize> share_capture(Generation generation, std::size_t index,
                                            const std::string& label);
    bool is_ready(const std::string& label) const;
    PageWait wait_for_page(Generation generation, const std::string& label, std::stop_token stop);
    bool place_overlay(Generation generation, std::size_t index, const MonitorRect& rect,
                       std::stop_token stop);
    // Shares buffer `index` with the overlay's page and sends it "overlay:init";
    // false when the cycle has ended or has no such buffer.
    bool send_init(Generation generation, std::size_t index, const std::string& label);
    // Records that overlay `index` of the cycle was sent its init unannounced;
    // false when the cycle has ended.
    bool mark_sent_unannounced(Generation generation, std::size_t index);
    // The open cycle, when overlay `index` is waiting for its page to announce
    // itself; the overlay no longer waits afterwards.
    std::optional<Generation> take_sent_unannounced(std::size_t index);
    void mark_placed(Generation generation, std::size_t overlay_count);

    WindowHost& windows_;
    ScreenService& screen_;
    Clock& clock_;

    mutable std::mutex cycle_mutex_;
    CycleState cycle_;
    mutable std::mutex captures_mutex_;
    StoredCaptures captures_;
    mutable std::mutex rects_mutex_;
    std::vector<MonitorRect> monitor_rects_;
    mutable std::mutex ready_mutex_;
    std::set<std::string, std::less<>> ready_overlays_;
};

}  // namespace quorvelle

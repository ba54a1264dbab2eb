// One capture cycle at a time, from the request to the teardown: freeze every
// monitor, cover each with its overlay window once the overlay's page has
// announced itself, and forget everything again when the cycle ends.
//
// State, each part behind its own lock and never two locks at once:
//  - the cycle: whether one is open ("capturing"), its generation number (one
//    per claimed cycle) and whether its job has placed every overlay;
//  - the capture buffers, tagged with the generation that stored them;
//  - the monitor rects of the last successful capture;
//  - the labels of the overlays whose pages are ready.
// A capture job works for its own generation only: once that cycle has ended,
// it stores nothing and stops placing overlays, whatever a later cycle does.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle {

class CaptureCycle {
public:
    CaptureCycle(WindowHost& windows, ScreenService& screen, Clock& clock)
        : windows_(windows), screen_(screen), clock_(clock) {}

    // The capture job; runs on a thread of its own. A request while a cycle is
    // open is dropped, unless every overlay window of that cycle has gone
    // (closed by the system): such a cycle can no longer be ended by the user,
    // so it is ended here and the request goes ahead.
    void run();

    // Ends the cycle (also when none is open): forgets the buffers and the ready
    // pages, hides every overlay window and sends each "overlay:reset".
    void end();

    // Creates the overlay windows 0 .. count-1 that do not exist.
    void ensure_overlays(std::size_t count);

    // The page in the window with this label is ready for "overlay:init".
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
        bool placed = false;             // the job has handled every overlay
        std::size_t overlay_count = 0;   // overlays of the placed cycle
    };
    struct StoredCaptures {
        Generation generation = 0;      // the cycle the buffers belong to
        Generation ended_through = 0;   // every cycle up to this one has ended
        std::vector<CaptureBuffer> buffers;
    };
    struct BufferSize {
        std::uint32_t width;
        std::uint32_t height;
    };

    std::optional<Generation> claim();
    std::optional<Generation> try_claim(std::optional<CycleState>& open_cycle);
    bool any_overlay_exists(std::size_t count);
    bool is_current(Generation generation) const;
    // Ends the cycle; with a generation, only when that cycle is still the open one.
    void end_cycle(std::optional<Generation> only);
    bool store(Generation generation, std::vector<CaptureBuffer> buffers);
    // Hands the page of `label` the cycle's buffer `index`; its size, or nothing
    // when the cycle has ended or has no such buffer.
    std::optional<BufferSize> share_capture(Generation generation, std::size_t index,
                                            const std::string& label);
    bool is_ready(const std::string& label) const;
    bool wait_for_page(Generation generation, const std::string& label);
    bool place_overlay(Generation generation, std::size_t index, const MonitorRect& rect);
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

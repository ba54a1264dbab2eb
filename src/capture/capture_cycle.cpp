/*
 * Runs one freeze of the screen, from claiming a cycle to placed overlays, and ends it. run()
 * captures the monitors, stores the buffers, shows them frozen, then waits for each page in turn
 * and sends it "overlay:init". Announcements and end() arrive meanwhile from other threads, so the
 * shared state sits behind separate mutexes, never held two at a time here. A generation number
 * ties work to its cycle: a run whose cycle has ended finds out at the next check and stops.
 * overlay_painted() finally brings a page's window to the front.
 */
#include "capture/capture_cycle.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "capture/overlay_label.hpp"
#include "host/product.hpp"

namespace quorvelle {
namespace {

using namespace std::chrono_literals;

constexpr auto kMainWindowHideDelay = 180ms;
// Together with the interval, 80 * 25 ms: up to about two seconds for each page. Pages are waited
// for in turn, so two silent ones can take four.
constexpr int kReadyChecks = 80;
constexpr auto kReadyCheckInterval = 25ms;

std::string init_payload(std::size_t index, std::uint32_t width, std::uint32_t height) {
    return "{\"index\":" + std::to_string(index) + ",\"width\":" + std::to_string(width) +
           ",\"height\":" + std::to_string(height) + "}";
}

}  // namespace

void CaptureCycle::run(std::stop_token stop) {
    const auto claimed = claim();
    if (!claimed) return;
    const Generation generation = *claimed;

    if (windows_.exists(kMainWindowLabel) && windows_.is_visible(kMainWindowLabel) == true) {
        windows_.hide(kMainWindowLabel);
        // Gives the hidden window time to leave the screen; captured at once, it could still be in
        // the picture.
        if (!clock_.sleep_for(kMainWindowHideDelay, stop)) return;
    }

    auto captured = screen_.capture_monitors();
    if (!captured.ok()) {
        std::cerr << "Falha ao enumerar monitores: " << captured.failure().description << std::endl;
        end_cycle(generation);
        return;
    }
    ScreenCapture& capture = captured.value();
    // The smaller count keeps every index valid in both lists: three buffers and two rectangles
    // give two overlays.
    const std::size_t count = std::min(capture.buffers.size(), capture.rects.size());
    if (count == 0) {
        // Without this the claim would stay open and hold up the next capture.
        end_cycle(generation);
        return;
    }
    std::vector<SharedBuffer> buffers;
    for (std::size_t index = 0; index < count; ++index) {
        buffers.push_back(std::make_shared<const CaptureBuffer>(std::move(capture.buffers[index])));
    }
    const std::vector<MonitorRect> rects(capture.rects.begin(), capture.rects.begin() + count);

    // A second set of references. store() takes the first, and an end() during the loop below may
    // drop those while the pictures are still being shown.
    const std::vector<SharedBuffer> pictures = buffers;
    // False when the cycle was ended while the screen was being read; no overlay has been created
    // or shown for it yet.
    if (!store(generation, std::move(buffers))) return;
    {
        // Set before any overlay is created or shown, because overlay_painted() looks its
        // rectangle up here.
        std::lock_guard lock(rects_mutex_);
        monitor_rects_ = rects;
    }

    ensure_overlays(count);
    // The user sees the freeze now; each page takes over once it has drawn.
    for (std::size_t index = 0; index < count; ++index) {
        windows_.show_frozen(overlay_label(index), rects[index], pictures[index]);
    }
    for (std::size_t index = 0; index < count; ++index) {
        if (!place_overlay(generation, index, rects[index], stop)) return;
    }
    mark_placed(generation, count);
}

// Takes over from an open cycle only if that one is stranded. It ends just the generation it
// looked at, and the second try can still fail if another thread claims in between.
std::optional<CaptureCycle::Generation> CaptureCycle::claim() {
    std::optional<CycleState> open_cycle;
    if (const auto generation = try_claim(open_cycle)) return generation;
    if (!open_cycle || !is_stranded(*open_cycle)) return std::nullopt;
    end_cycle(open_cycle->generation);
    return try_claim(open_cycle);
}

std::optional<CaptureCycle::Generation> CaptureCycle::try_claim(
    std::optional<CycleState>& open_cycle) {
    const auto now = clock_.now();
    std::lock_guard lock(cycle_mutex_);
    if (cycle_.capturing) {
        // A copy, so that is_stranded() can question the windows without holding the cycle lock.
        open_cycle = cycle_;
        return std::nullopt;
    }
    cycle_.capturing = true;
    cycle_.claimed_at = now;
    cycle_.placed = false;
    cycle_.overlay_count = 0;
    cycle_.sent_unannounced.clear();
    // Generations only grow, so one comparison with ended_through tells whether a cycle is over.
    return ++cycle_.generation;
}

// Two ways to be stranded: the overlays were placed and all their windows are gone, or the claim
// has reached kUnshownCycleLimit with no overlay visible. The second also covers a run that was
// stopped halfway and left its claim open.
bool CaptureCycle::is_stranded(const CycleState& cycle) {
    if (cycle.placed && !any_overlay_exists(cycle.overlay_count)) return true;
    return clock_.now() - cycle.claimed_at >= kUnshownCycleLimit && !any_overlay_shown();
}

bool CaptureCycle::any_overlay_exists(std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        if (windows_.exists(overlay_label(index))) return true;
    }
    return false;
}

bool CaptureCycle::any_overlay_shown() {
    for (const std::string& label : windows_.labels()) {
        if (label.starts_with(kOverlayLabelPrefix) && windows_.is_visible(label) == true) return true;
    }
    return false;
}

bool CaptureCycle::is_current(Generation generation) const {
    std::lock_guard lock(cycle_mutex_);
    return cycle_.capturing && cycle_.generation == generation;
}

void CaptureCycle::end() { end_cycle(std::nullopt); }

// With a generation given, does nothing unless that cycle is still the open one, so a late call
// cannot end its successor. Without one it ends whatever is open.
void CaptureCycle::end_cycle(std::optional<Generation> only) {
    Generation ended = 0;
    {
        std::lock_guard lock(cycle_mutex_);
        if (only && !(cycle_.capturing && cycle_.generation == *only)) return;
        cycle_.capturing = false;
        ended = cycle_.generation;
    }
    std::vector<SharedBuffer> freed;  // released after the lock
    {
        std::lock_guard lock(captures_mutex_);
        // Remembers the end even if nothing is stored yet: when generation 5 ends during its
        // capture, the later store(5) is refused while store(6) passes.
        captures_.ended_through = std::max(captures_.ended_through, ended);
        if (captures_.generation <= ended) freed.swap(captures_.buffers);
    }
    {
        std::lock_guard lock(ready_mutex_);
        // Cleared before the resets go out, so a page that announces itself in answer to one is
        // not forgotten.
        ready_overlays_.clear();
    }
    for (const std::string& label : windows_.labels()) {
        if (!label.starts_with(kOverlayLabelPrefix)) continue;
        // The windows are hidden, not closed; ensure_overlays() finds them by label and uses them
        // again.
        windows_.hide(label);
        windows_.emit(label, "overlay:reset", "null");
    }
}

bool CaptureCycle::store(Generation generation, std::vector<SharedBuffer> buffers) {
    std::lock_guard lock(captures_mutex_);
    if (captures_.ended_through >= generation) return false;
    captures_.generation = generation;
    // The previous buffers leave in the parameter, which is destroyed only after the lock is
    // released.
    captures_.buffers.swap(buffers);
    return true;
}

// Nothing when the cycle has ended, another one's buffers are stored or the index is out of range.
// The reference taken under the lock keeps the buffer alive while it is shared outside it.
std::optional<CaptureCycle::BufferSize> CaptureCycle::share_capture(Generation generation,
                                                                    std::size_t index,
                                                                    const std::string& label) {
    SharedBuffer buffer;
    {
        std::lock_guard lock(captures_mutex_);
        if (captures_.ended_through >= generation || captures_.generation != generation ||
            index >= captures_.buffers.size()) {
            return std::nullopt;
        }
        buffer = captures_.buffers[index];
    }
    windows_.share_capture(label, index, *buffer);
    return BufferSize{buffer->width, buffer->height};
}

std::vector<std::uint8_t> CaptureCycle::capture_bytes(std::uint64_t index) const {
    SharedBuffer buffer;
    {
        std::lock_guard lock(captures_mutex_);
        if (index >= captures_.buffers.size()) return {};
        buffer = captures_.buffers[index];
    }
    // The copy of a whole monitor's pixels is made outside the lock, so it does not hold up end()
    // or store().
    return buffer->bytes.to_vector();
}

void CaptureCycle::ensure_overlays(std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        const std::string label = overlay_label(index);
        if (!windows_.exists(label)) windows_.create_overlay(label);
    }
}

void CaptureCycle::overlay_ready(std::string_view label) {
    {
        std::lock_guard lock(ready_mutex_);
        ready_overlays_.emplace(label);
    }
    // Only an overlay label can have an init waiting. The announcement is recorded first, so a
    // run() still waiting for this page sees it at its next check.
    const auto index = overlay_index(label);
    if (!index) return;
    if (const auto generation = take_sent_unannounced(*index)) {
        send_init(*generation, *index, std::string(label));
    }
}

bool CaptureCycle::is_ready(const std::string& label) const {
    std::lock_guard lock(ready_mutex_);
    return ready_overlays_.contains(label);
}

CaptureCycle::PageWait CaptureCycle::wait_for_page(Generation generation,
                                                   const std::string& label,
                                                   std::stop_token stop) {
    for (int check = 0; check < kReadyChecks; ++check) {
        // Checked before readiness, so an ended cycle is abandoned even if its page is ready. A
        // page that is ready at the first check costs no sleep.
        if (!is_current(generation)) return PageWait::Abandoned;
        if (is_ready(label)) return PageWait::Ready;
        if (!clock_.sleep_for(kReadyCheckInterval, stop)) return PageWait::Abandoned;
    }
    return PageWait::NotAnnounced;
}

bool CaptureCycle::place_overlay(Generation generation, std::size_t index,
                                 const MonitorRect& rect, std::stop_token stop) {
    const std::string label = overlay_label(index);
    const PageWait wait = wait_for_page(generation, label, stop);
    if (wait == PageWait::Abandoned) return false;
    // A window that is gone is skipped with true, so the remaining monitors still get theirs;
    // false would stop the whole run.
    if (!windows_.exists(label)) return true;
    windows_.move(label, rect.x, rect.y);
    windows_.resize(label, rect.width, rect.height);
    // A page that has not announced itself gets its "overlay:init" all the same,
    // and once more when it does announce itself (it may not be listening yet).
    // Marked first, so an announcement from now on finds the mark.
    if (wait == PageWait::NotAnnounced && !mark_sent_unannounced(generation, index)) return false;
    return send_init(generation, index, label);
}

bool CaptureCycle::send_init(Generation generation, std::size_t index, const std::string& label) {
    // The capture is shared before the event goes out, so it is there when the page acts on
    // "overlay:init".
    const auto size = share_capture(generation, index, label);
    if (!size) return false;
    windows_.emit(label, "overlay:init", init_payload(index, size->width, size->height));
    return true;
}

bool CaptureCycle::mark_sent_unannounced(Generation generation, std::size_t index) {
    std::lock_guard lock(cycle_mutex_);
    // Test and insert share one lock, so a mark cannot land in a later cycle.
    if (!(cycle_.capturing && cycle_.generation == generation)) return false;
    cycle_.sent_unannounced.insert(index);
    return true;
}

std::optional<CaptureCycle::Generation> CaptureCycle::take_sent_unannounced(std::size_t index) {
    std::lock_guard lock(cycle_mutex_);
    // Erasing takes the mark, so of an announcement and a paint that arrive together only one gets
    // it, and one mark leads to at most one repeated init.
    if (!cycle_.capturing || cycle_.sent_unannounced.erase(index) == 0) return std::nullopt;
    return cycle_.generation;
}

void CaptureCycle::mark_placed(Generation generation, std::size_t overlay_count) {
    std::lock_guard lock(cycle_mutex_);
    if (!(cycle_.capturing && cycle_.generation == generation)) return;
    // From here on missing windows mean a stranded cycle; earlier they may simply not have been
    // created yet.
    cycle_.placed = true;
    cycle_.overlay_count = overlay_count;
}

void CaptureCycle::overlay_painted(std::string_view label) {
    if (const auto index = overlay_index(label)) {
        take_sent_unannounced(*index);  // it got its image: no second init
        std::lock_guard lock(rects_mutex_);
        // An index beyond the stored rectangles leaves the window where it is; it is still raised
        // and shown below.
        if (*index < monitor_rects_.size()) {
            const MonitorRect& rect = monitor_rects_[*index];
            windows_.move(label, rect.x, rect.y);
            windows_.resize(label, rect.width, rect.height);
        }
    }
    windows_.set_always_on_top(label, true);
    windows_.show(label);
    windows_.focus(label);
}

}  // namespace quorvelle

// The capture cycle through the program's commands and handlers: claim, hide
// the main window, freeze, place each overlay once its page is ready, and end.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "capture/capture_cycle.hpp"
#include "support/app_harness.hpp"

namespace quorvelle {
namespace {

using namespace std::chrono_literals;
using testing::AppHarness;
using testing::make_capture;

// (Named before the fixture below takes the class's name.)
constexpr auto kUnshownLimit = CaptureCycle::kUnshownCycleLimit;
// The two rects differ in shape, and the second has a negative x, so swapped sides, a lost sign or
// mixed-up indexes show in the log. Their buffers hold 4*2*4 = 32 and 3*5*4 = 60 bytes.
const MonitorRect kPrimary{0, 0, 4, 2};
const MonitorRect kLeft{-3, 1, 3, 5};

// Builds the log entry expected for an overlay's init, which carries the index and size but not
// the position. The comparison is textual, so the order of the JSON fields and the absence of
// spaces matter.
std::string init_event(int index, const MonitorRect& rect) {
    return "emit overlay-" + std::to_string(index) + " overlay:init {\"index\":" +
           std::to_string(index) + ",\"width\":" + std::to_string(rect.width) +
           ",\"height\":" + std::to_string(rect.height) + "}";
}

// Expected sleep list: comparing with it checks both how often the job slept and how long each
// time.
std::vector<std::chrono::milliseconds> repeated(std::chrono::milliseconds d, std::size_t n) {
    return std::vector<std::chrono::milliseconds>(n, d);
}

// Drives the program through its commands and reads the effects from the fakes: the window log,
// the list of sleeps and the number of captures. Jobs do not start by themselves; a request queues
// one and run_pending() runs it on the calling thread. This lets a test act between the two steps,
// or from a hook in the middle of a job.
class CaptureCycle : public ::testing::Test {
protected:
    // Two monitors, overlays created at start-up and their pages loaded; the
    // main window is visible.
    CaptureCycle() {
        // Has to precede setup(), which creates the overlays for the monitors.
        h.fakes.screen.monitor_count = std::size_t{2};
        h.fakes.screen.capture = make_capture({kPrimary, kLeft});
        // EXPECT rather than ASSERT, since the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(h.setup().ok());
        page_ready(0);
        page_ready(1);
        // Drops the entries made during set-up, so that a test's expected log starts with its own
        // actions.
        h.fakes.windows.clear_log();
    }

    // The page is identified by the window that makes the call, the third argument; the payload
    // stays empty.
    void page_ready(int index) { h.call("overlay_ready", "", "overlay-" + std::to_string(index)); }
    void request_capture() { h.call("start_capture"); }
    // Returns after the job has run to its end. Called from a hook, it runs a second job nested
    // inside the first.
    void capture() {
        request_capture();
        h.fakes.threads.run_pending();
    }
    // An empty result means that no capture is stored under this index, which the tests use to see
    // that a cycle has let go of its buffers.
    std::vector<std::uint8_t> bytes(int index) {
        return h.call("get_capture", "{\"index\":" + std::to_string(index) + "}").bytes;
    }
    // Also matches overlay:reset entries; init_events() narrows the list to inits.
    std::vector<std::string> inits() { return h.fakes.windows.log_matching("emit overlay-"); }
    std::vector<std::string> init_events() {
        std::vector<std::string> found;
        for (const auto& e : inits()) {
            if (e.find("overlay:init") != std::string::npos) found.push_back(e);
        }
        return found;
    }

    AppHarness h;
};

TEST_F(CaptureCycle, FullCycleHidesTheMainWindowThenPlacesEveryOverlay) {
    request_capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 0) << "start_capture does not wait for the job";
    h.fakes.threads.run_pending();
    // Hiding comes first so that the main window is gone before the screen is read. Each overlay
    // is then moved and resized before it gets its pixels and its init, and overlay 0 is finished
    // before overlay 1 begins.
    EXPECT_EQ(h.fakes.windows.log(), (std::vector<std::string>{
                                         "hide main",
                                         "move overlay-0 0,0",
                                         "resize overlay-0 4x2",
                                         "share overlay-0 0 4x2",
                                         init_event(0, kPrimary),
                                         "move overlay-1 -3,1",
                                         "resize overlay-1 3x5",
                                         "share overlay-1 1 3x5",
                                         init_event(1, kLeft),
                                     }));
    // The single 180 ms sleep is the pause after hiding the main window; waiting for a page would
    // add sleeps of 25 ms.
    EXPECT_EQ(h.fakes.clock.sleeps(), repeated(180ms, 1)) << "ready pages need no wait";
    const auto captured = make_capture({kPrimary, kLeft});
    EXPECT_EQ(h.fakes.windows.shared_bytes(),
              (std::vector<std::vector<std::uint8_t>>{captured.buffers[0].bytes.to_vector(),
                                                      captured.buffers[1].bytes.to_vector()}));
    EXPECT_EQ(bytes(0), captured.buffers[0].bytes) << "get_capture still serves the page";
    EXPECT_EQ(bytes(1), captured.buffers[1].bytes);
}

TEST_F(CaptureCycle, NoPauseWhenTheMainWindowIsNotShowing) {
    // A visibility query that fails counts as not showing: the main window is then neither hidden
    // nor waited for.
    for (const auto& hide_main : std::vector<std::function<void(AppHarness&)>>{
             [](AppHarness& h) { h.fakes.windows.hide("main"); },
             [](AppHarness& h) { h.fakes.windows.close_window("main"); },
             [](AppHarness& h) { h.fakes.windows.visibility_query_fails = true; },
         }) {
        // A fresh harness per case, because the cycle left open by one case would cause the next
        // request to be dropped.
        AppHarness fresh;
        fresh.fakes.screen.capture = make_capture({kPrimary});
        fresh.app.dispatch("overlay_ready", "", "overlay-0");
        hide_main(fresh);
        fresh.fakes.windows.clear_log();
        fresh.app.dispatch("start_capture", "", "main");
        fresh.fakes.threads.run_pending();
        EXPECT_TRUE(fresh.fakes.clock.sleeps().empty());
        EXPECT_TRUE(fresh.fakes.windows.log_matching("hide main").empty());
        EXPECT_EQ(fresh.fakes.windows.log_matching("emit").size(), 1u);
    }
}

TEST_F(CaptureCycle, WaitsUpTo80ChecksForAPageThenSendsInitAnyway) {
    h.call("cancel_capture");  // forgets the ready pages
    page_ready(0);
    // With the main window already hidden, the 180 ms pause falls away and the sleep list holds
    // page waits alone.
    h.fakes.windows.hide("main");
    capture();
    // Overlay 0 is ready and costs nothing; overlay 1 uses up its 80 checks of 25 ms, 2 seconds in
    // total.
    EXPECT_EQ(h.fakes.clock.sleeps(), repeated(25ms, 80));
    EXPECT_EQ(init_events(), (std::vector<std::string>{init_event(0, kPrimary), init_event(1, kLeft)}));
}

TEST_F(CaptureCycle, APageAnnouncingItselfDuringTheWaitEndsTheWait) {
    h.call("cancel_capture");
    page_ready(0);
    h.fakes.windows.hide("main");
    h.fakes.clock.on_sleep = [this](auto) {
        // The list already includes the sleep in progress, so the page announces itself during the
        // third one. The next check finds it, and the wait ends after 75 ms.
        if (h.fakes.clock.sleeps().size() == 3) page_ready(1);
    };
    capture();
    EXPECT_EQ(h.fakes.clock.sleeps(), repeated(25ms, 3));
    EXPECT_EQ(init_events().size(), 2u);
}

TEST_F(CaptureCycle, APageAnnouncingItselfAfterTheWaitIsSentItsInitOnce) {
    h.call("cancel_capture");
    page_ready(0);
    h.fakes.windows.hide("main");
    capture();
    h.fakes.windows.clear_log();

    page_ready(0);  // announced in time: its init is not repeated
    // Overlay 1 was sent its init when the wait ran out, before its page was listening, so its
    // first announcement brings the pixels and the init again. The window is already in place,
    // hence no move or resize, and the second announcement adds nothing.
    page_ready(1);
    page_ready(1);
    EXPECT_EQ(h.fakes.windows.log(),
              (std::vector<std::string>{"share overlay-1 1 3x5", init_event(1, kLeft)}));
}

TEST_F(CaptureCycle, ALateAnnouncementGetsNoInitOnceThePageHasPaintedOrTheCycleEnded) {
    // Two events make a late init pointless: the page has painted, so it evidently received one,
    // or the cycle is over and there is nothing to show.
    for (const auto& before_announcing : std::vector<std::function<void(AppHarness&)>>{
             [](AppHarness& h) { h.call("overlay_painted", "", "overlay-0"); },
             [](AppHarness& h) { h.call("cancel_capture"); },
         }) {
        AppHarness fresh;
        fresh.fakes.screen.capture = make_capture({kPrimary});
        fresh.app.dispatch("start_capture", "", "main");
        fresh.fakes.threads.run_pending();
        // Confirms that the page really is late. Had it been ready in time, the empty log below
        // would prove nothing.
        ASSERT_EQ(fresh.fakes.clock.sleeps().size(), 80u) << "the job gave up waiting";
        before_announcing(fresh);
        // Painting and cancelling write log entries of their own, which must not count against the
        // late announcement.
        fresh.fakes.windows.clear_log();
        fresh.app.dispatch("overlay_ready", "", "overlay-0");
        EXPECT_TRUE(fresh.fakes.windows.log().empty());
    }
}

TEST_F(CaptureCycle, ACycleWithNoOverlayShownForSecondsEndsAtTheNextRequest) {
    capture();  // the pages never paint: nothing is shown
    h.fakes.clock.current += 1s;
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 1) << "a quick second press is dropped";

    // Together with the second already passed, the cycle's age is now beyond the limit.
    h.fakes.clock.current += kUnshownLimit;
    h.fakes.windows.clear_log();
    page_ready(0), page_ready(1);
    // Ending the stranded cycle forgets the ready pages, including those announced just above. The
    // hook announces them again at the first sleep of the new cycle, so the wait is short.
    h.fakes.clock.on_sleep = [this](auto) { page_ready(0), page_ready(1); };
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 2);
    EXPECT_EQ(h.fakes.windows.log_matching("emit overlay-0 overlay:reset").size(), 1u)
        << "the stranded cycle was ended";
    EXPECT_EQ(init_events().size(), 2u);

    // One overlay on the screen is enough to keep the cycle: even ten times the limit later, a
    // request is dropped.
    h.call("overlay_painted", "", "overlay-1");  // shown: the user can end this one
    h.fakes.clock.current += 10 * kUnshownLimit;
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 2);
}

TEST_F(CaptureCycle, GetCaptureIsServedWhileACaptureIsHandedToItsPage) {
    std::vector<std::uint8_t> served;
    h.fakes.windows.after_request = [&](const std::string& entry) {
        // Still inside the hand-over: the captures must not be locked here.
        if (entry.starts_with("share overlay-0")) served = bytes(0);
    };
    capture();
    // Relies on make_capture giving the first monitor the same pixels whether or not a second one
    // follows.
    EXPECT_EQ(served, make_capture({kPrimary}).buffers[0].bytes);
}

TEST_F(CaptureCycle, MissingOverlaysAreCreatedAndOneThatCannotBeIsSkipped) {
    h.fakes.windows.close_window("overlay-1");
    h.fakes.windows.hide("main");
    // The attempt is still logged as "create overlay-1", so the test can tell a refused creation
    // from one that was not tried.
    h.fakes.windows.refuse_creation = true;
    capture();
    EXPECT_EQ(h.fakes.windows.log_matching("create"), std::vector<std::string>{"create overlay-1"});
    // The missing overlay does not end the cycle; overlay 0 is served as usual.
    EXPECT_EQ(init_events(), std::vector<std::string>{init_event(0, kPrimary)});
    EXPECT_TRUE(h.fakes.windows.log_matching("move overlay-1").empty());
}

TEST_F(CaptureCycle, EnumerationFailureIsReportedAndEndsTheCycle) {
    h.fakes.screen.failure = "sem monitores";
    ::testing::internal::CaptureStderr();
    capture();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Falha ao enumerar monitores: sem monitores\n");
    // The main window was hidden before the failure and is not brought back. Ending the cycle
    // hides and resets both overlays although neither had been shown.
    EXPECT_EQ(h.fakes.windows.log(), (std::vector<std::string>{
                                         "hide main",
                                         "hide overlay-0", "emit overlay-0 overlay:reset null",
                                         "hide overlay-1", "emit overlay-1 overlay:reset null",
                                     }));
    h.fakes.screen.failure.reset();
    capture();
    // The count is 2 because the failed attempt is included.
    EXPECT_EQ(h.fakes.screen.captures_taken(), 2) << "the next request is accepted";
}

TEST_F(CaptureCycle, NothingCapturedEndsTheCycleSilently) {
    // A capture without buffers is a success with nothing in it, not a failure, which is why no
    // message is expected.
    h.fakes.screen.capture = ScreenCapture{};
    ::testing::internal::CaptureStderr();
    capture();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(init_events().empty());
    EXPECT_EQ(h.fakes.windows.log_matching("emit overlay-0 overlay:reset").size(), 1u);
    // If the empty cycle were still open, this request would be dropped and the count would stay
    // at 1.
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 2);
}

TEST_F(CaptureCycle, RequestsWhileACycleIsOpenAreDroppedUntilItEnds) {
    capture();
    // The tray menu, the global shortcut and the command must all respect the same open cycle, so
    // each route is tried once.
    h.fakes.tray.icon->on_menu("capture");
    h.fakes.shortcuts.handler(Shortcut{0, "PrintScreen"}, KeyState::Pressed);
    capture();
    h.fakes.threads.run_pending();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 1);
    EXPECT_EQ(init_events().size(), 2u);
    h.call("cancel_capture", "", "overlay-0");
    // Cancelling forgot the ready pages; without these announcements the next job would wait out
    // its checks.
    page_ready(0);
    page_ready(1);
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 2);
}

TEST_F(CaptureCycle, SimultaneousRequestsRunExactlyOneCycle) {
    for (int round = 0; round < 20; ++round) {
        // Six jobs are queued before one starts, then run in parallel so that they compete for the
        // cycle. Exactly one may win, and twenty rounds give a race more chances to show.
        for (int i = 0; i < 6; ++i) request_capture();
        h.fakes.threads.run_pending_in_parallel();
        // Each round adds one capture, so the total after round 0 is 1 and after round 19 it is
        // 20.
        EXPECT_EQ(h.fakes.screen.captures_taken(), round + 1);
        EXPECT_EQ(init_events().size(), 2u);
        h.fakes.windows.clear_log();
        // Ends the winner's cycle; otherwise the next round's requests would all be dropped.
        h.call("cancel_capture", "", "overlay-0");
        page_ready(0);
        page_ready(1);
    }
}

TEST_F(CaptureCycle, ASecondRequestDuringTheCaptureIsDropped) {
    std::mutex mutex;
    std::condition_variable changed;
    bool capturing = false;
    bool release = false;
    // Holds the first job inside the capture: it reports that it has arrived, then waits for
    // release. The 60-second limit keeps a failing test from hanging.
    h.fakes.screen.during_capture = [&] {
        std::unique_lock lock(mutex);
        capturing = true;
        changed.notify_all();
        changed.wait_for(lock, 60s, [&] { return release; });
    };
    request_capture();
    // Needs its own thread, because run_pending() blocks in the hook until the test releases it.
    std::thread first([this] { h.fakes.threads.run_pending(); });
    {
        std::unique_lock lock(mutex);
        // The second request must come after this point, when the first job is known to be in the
        // middle of its capture.
        ASSERT_TRUE(changed.wait_for(lock, 60s, [&] { return capturing; }));
    }
    request_capture();
    h.fakes.threads.run_pending();  // the second job ends at once
    {
        // The flag changes under the mutex, so the waiting job cannot check it, miss the
        // notification and then go to sleep.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // The first job has to finish before its captures and inits are counted.
    first.join();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 1);
    EXPECT_EQ(init_events().size(), 2u);
}

TEST_F(CaptureCycle, CancelWhileWaitingForALaterPageStopsTheJob) {
    h.call("cancel_capture");
    page_ready(0);
    h.fakes.windows.hide("main");
    // Fires during the first wait for overlay 1, when overlay 0 already has its init. The job must
    // notice the cancellation after that one sleep instead of using up its 80 checks.
    h.fakes.clock.on_sleep = [this](auto) { h.call("cancel_capture", "", "overlay-0"); };
    capture();
    EXPECT_EQ(init_events(), std::vector<std::string>{init_event(0, kPrimary)});
    EXPECT_EQ(h.fakes.clock.sleeps(), repeated(25ms, 1));
    EXPECT_TRUE(bytes(0).empty());

    // Left in place, the hook would cancel the next cycle too if it slept.
    h.fakes.clock.on_sleep = nullptr;
    h.fakes.windows.clear_log();
    page_ready(0);
    page_ready(1);
    capture();
    EXPECT_EQ(init_events().size(), 2u) << "the next cycle runs normally";
}

TEST_F(CaptureCycle, CancelWhilePlacingALaterOverlayStopsBeforeItsInit) {
    h.fakes.windows.after_request = [this](const std::string& entry) {
        // Cancels between the resize and the hand-over, so the job has to check the cycle again
        // after placing the window and before sharing the pixels.
        if (entry == "resize overlay-1 3x5") h.call("cancel_capture", "", "overlay-0");
    };
    capture();
    EXPECT_EQ(init_events(), std::vector<std::string>{init_event(0, kPrimary)});
    EXPECT_TRUE(bytes(0).empty());
}

TEST_F(CaptureCycle, AnEndedJobLeavesTheNextCycleAlone) {
    // The new sizes make the second cycle's inits distinguishable from the first one's: 8x1 and
    // 1x8 against 4x2 and 3x5.
    const MonitorRect wide{0, 0, 8, 1};
    const MonitorRect tall{8, 0, 1, 8};
    bool first_time = true;
    h.fakes.windows.after_request = [&](const std::string& entry) {
        // Reacts once, so the nested cycle cannot start another from within itself.
        if (entry != "resize overlay-1 3x5" || !first_time) return;
        first_time = false;
        // The user cancels on overlay 0 and at once captures again, while the
        // first job is still placing overlay 1.
        h.call("cancel_capture", "", "overlay-0");
        page_ready(0);
        page_ready(1);
        h.fakes.screen.capture = make_capture({wide, tall});
        capture();
    };
    capture();
    // No init for kLeft may appear. When the first job resumes, a cycle is open but it is not its
    // own, so asking whether some cycle is open would not be enough.
    EXPECT_EQ(init_events(), (std::vector<std::string>{init_event(0, kPrimary), init_event(0, wide),
                                                       init_event(1, tall)}));
    // The old job must not overwrite the new buffers: the second one holds 1*8*4 = 32 bytes, where
    // the first cycle had 60.
    EXPECT_EQ(bytes(1), make_capture({wide, tall}).buffers[1].bytes);
    // If the old job had closed the new cycle on its way out, this request would be accepted and
    // the count would reach 3.
    request_capture();
    h.fakes.threads.run_pending();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 2) << "the second cycle is still open";
}

TEST_F(CaptureCycle, CancelDuringTheCaptureStoresNothing) {
    // The cancellation arrives while the pixels are being read, so the finished capture belongs to
    // no cycle and is thrown away: no overlay is moved and get_capture stays empty.
    h.fakes.screen.during_capture = [this] { h.call("cancel_capture", "", "overlay-0"); };
    capture();
    EXPECT_TRUE(init_events().empty());
    EXPECT_TRUE(h.fakes.windows.log_matching("move").empty());
    EXPECT_TRUE(bytes(0).empty());
    h.fakes.screen.during_capture = nullptr;
    page_ready(0);
    page_ready(1);
    capture();
    EXPECT_EQ(init_events().size(), 2u);
}

// A cycle without overlay windows may be ended by the next request, but not while its own job is
// still running.
TEST_F(CaptureCycle, RequestWhileTheJobIsStillPlacingIsDroppedEvenWithoutOverlays) {
    h.fakes.windows.close_window("overlay-0");
    h.fakes.windows.close_window("overlay-1");
    h.fakes.windows.refuse_creation = true;
    h.fakes.clock.on_sleep = [this](auto) {
        if (h.fakes.clock.sleeps().size() == 2) capture();  // nested request, same thread
    };
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 1);
}

TEST_F(CaptureCycle, CycleWhoseOverlaysWereAllClosedEndsAtTheNextRequest) {
    capture();
    h.fakes.windows.close_window("overlay-0");
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 1) << "overlay-1 can still end the cycle";

    h.fakes.windows.close_window("overlay-1");
    h.fakes.windows.clear_log();
    // The next request ends the old cycle and forgets the ready pages, so the pages of the newly
    // created windows have to announce themselves during the wait.
    h.fakes.clock.on_sleep = [this](auto) { page_ready(0), page_ready(1); };
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 2);
    EXPECT_EQ(h.fakes.windows.log_matching("create"),
              (std::vector<std::string>{"create overlay-0", "create overlay-1"}));
    EXPECT_EQ(init_events().size(), 2u);
}

TEST_F(CaptureCycle, AnOverlayWhosePageWasLostEndsTheCycle) {
    capture();
    // Painting makes overlay 0 visible, so its later hiding can be observed.
    h.call("overlay_painted", "", "overlay-0");
    h.fakes.windows.lose_page("main");
    EXPECT_TRUE(h.fakes.windows.visible("overlay-0")) << "the main window's page has no part in the cycle";

    h.fakes.windows.clear_log();
    // Losing one overlay's page ends the whole cycle: the other overlay is hidden as well and the
    // stored pixels are dropped.
    h.fakes.windows.lose_page("overlay-1");
    EXPECT_FALSE(h.fakes.windows.visible("overlay-0"));
    EXPECT_EQ(h.fakes.windows.log_matching("emit"),
              (std::vector<std::string>{"emit overlay-0 overlay:reset null", "emit overlay-1 overlay:reset null"}));
    EXPECT_TRUE(bytes(0).empty());

    page_ready(0);
    page_ready(1);
    capture();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 2);
    EXPECT_EQ(init_events().size(), 2u);
}

TEST_F(CaptureCycle, EndHidesAndResetsOnlyOverlayWindowsEvenWithoutACycle) {
    // The name prefix decides which windows are reset: "overlay-x" has no number and is still
    // included, while "settings" is left alone.
    h.fakes.windows.add_window("overlay-x", true);
    h.fakes.windows.add_window("settings", true);
    h.call("cancel_capture", "", "main");
    EXPECT_EQ(h.fakes.windows.log(), (std::vector<std::string>{
                                         "hide overlay-0", "emit overlay-0 overlay:reset null",
                                         "hide overlay-1", "emit overlay-1 overlay:reset null",
                                         "hide overlay-x", "emit overlay-x overlay:reset null",
                                     }));
    EXPECT_TRUE(h.fakes.windows.visible("main"));
    EXPECT_TRUE(h.fakes.windows.visible("settings"));
}

TEST_F(CaptureCycle, EndForgetsTheReadyPages) {
    h.call("cancel_capture");
    h.fakes.windows.hide("main");
    capture();
    // The wait is counted per page, not shared: 2 pages times 80 checks is 160 sleeps, 4 seconds
    // in total.
    EXPECT_EQ(h.fakes.clock.sleeps(), repeated(25ms, 160));
}

TEST_F(CaptureCycle, GetCaptureHandsOutCopiesUntilTheCycleEnds) {
    capture();
    const auto first = bytes(1);
    // Width 3 times height 5 times 4 bytes per pixel, 60 bytes.
    EXPECT_EQ(first.size(), 3u * 5u * 4u);
    EXPECT_EQ(bytes(1), first);
    EXPECT_TRUE(bytes(2).empty());
    // This index is the largest unsigned 64-bit value; like 2, it must give an empty reply and
    // must not wrap round to a valid buffer.
    EXPECT_TRUE(h.call("get_capture", R"({"index":18446744073709551615})").bytes.empty());
    const Reply reply = h.call("get_capture", R"({"index":0})", "overlay-1");
    EXPECT_EQ(reply.kind, Reply::Kind::Bytes) << "any window may fetch any buffer";
    h.call("cancel_capture");
    const Reply after = h.call("get_capture", R"({"index":0})");
    // After the end the reply is still of the bytes kind, just empty, so a page that asks too late
    // gets no error.
    EXPECT_EQ(after.kind, Reply::Kind::Bytes);
    EXPECT_TRUE(after.bytes.empty());
}

TEST_F(CaptureCycle, PaintedOverlayIsPlacedThenShownOnTop) {
    capture();
    struct Case {
        std::string window;
        std::vector<std::string> placement;
    };
    // Placement needs a rect for the window's index. "overlay-2" has none, and the last three
    // names yield no usable index, yet these windows are still raised, shown and focused.
    const std::vector<Case> cases = {
        {"overlay-1", {"move overlay-1 -3,1", "resize overlay-1 3x5"}},
        {"overlay-0", {"move overlay-0 0,0", "resize overlay-0 4x2"}},
        {"overlay-2", {}},
        {"overlay-", {}},
        {"overlay--1", {}},
        {"main", {}},
    };
    for (const Case& c : cases) {
        h.fakes.windows.clear_log();
        h.call("overlay_painted", "", c.window);
        auto expected = c.placement;
        for (const char* action : {"on-top ", "show ", "focus "}) {
            // For overlay-1 this appends "on-top overlay-1 yes", "show overlay-1" and "focus
            // overlay-1". The std::string makes the comparison one of text, not of pointers.
            expected.push_back(action + c.window + (action == std::string("on-top ") ? " yes" : ""));
        }
        EXPECT_EQ(h.fakes.windows.log(), expected) << c.window;
    }
}

TEST_F(CaptureCycle, MonitorRectsOutliveTheCycle) {
    capture();
    h.call("cancel_capture");
    h.fakes.windows.clear_log();
    // The pixels are gone after the cancellation, but the rect is kept, so a page that paints late
    // still lands on its own monitor.
    h.call("overlay_painted", "", "overlay-1");
    EXPECT_EQ(h.fakes.windows.log_matching("move"), std::vector<std::string>{"move overlay-1 -3,1"});
}

TEST_F(CaptureCycle, FewerMonitorsLeaveTheExtraOverlayUntouchedButEndResetsIt) {
    capture();
    h.call("cancel_capture");
    page_ready(0);
    page_ready(1);
    // The remaining monitor moves to index 0, so overlay 0 now takes the rect that belonged to
    // overlay 1.
    h.fakes.screen.capture = make_capture({kLeft});
    h.fakes.windows.clear_log();
    capture();
    EXPECT_EQ(init_events(), std::vector<std::string>{init_event(0, kLeft)});
    EXPECT_TRUE(h.fakes.windows.log_matching("move overlay-1").empty());
    h.call("cancel_capture");
    // Ending goes through the overlay windows that exist, not through the monitors just captured,
    // so the surplus overlay is reset too.
    EXPECT_EQ(h.fakes.windows.log_matching("emit overlay-1 overlay:reset").size(), 1u);
}

TEST_F(CaptureCycle, TheMainWindowStaysHiddenAfterTheCycle) {
    capture();
    h.call("cancel_capture");
    // The job hid the main window, and ending the cycle does not undo that.
    EXPECT_FALSE(h.fakes.windows.visible("main"));
    EXPECT_TRUE(h.fakes.windows.log_matching("show main").empty());
}

}  // namespace
}  // namespace quorvelle

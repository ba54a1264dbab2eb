// Quitting while work runs: every worker is stopped and joined before the
// program's state goes away.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/app.hpp"
#include "host/std_services.hpp"
#include "support/fakes.hpp"

namespace quorvelle {
namespace {

using testing::FakeServices;

// Has no time limit, so a condition that never comes true hangs the test instead of failing it.
void wait_until(const std::function<bool()>& condition) {
    while (!condition()) std::this_thread::yield();
}

TEST(Quit, StopsACaptureWaitingForItsPageAndAnOpenSaveDialog) {
    FakeServices fakes;
    // Real threads take the place of the fake ones here, because the jobs must truly be waiting
    // when the program quits. Declared before the App, they and the fakes outlive it.
    OwnedThreads threads;
    fakes.windows.add_window("main");
    fakes.screen.capture = testing::make_capture({{0, 0, 2, 2}});
    fakes.clock.sleeps_block = true;  // the page never announces itself
    fakes.save_dialog.stays_open = true;
    fakes.save_dialog.answer = std::filesystem::path("/nonexistent/never-written.png");
    Services services{"linux",          fakes.windows,   fakes.screen,       fakes.shortcuts,
                      fakes.tray,       fakes.login_start, fakes.clipboard,  fakes.save_dialog,
                      fakes.notifier,   fakes.image_decoder, fakes.image_encoder, fakes.paths,
                      fakes.clock,      threads};
    {
        // The inner block sets the moment of quitting: the App is destroyed at its end, while the
        // checks after it still read the fakes.
        App app(services);
        app.dispatch("start_capture", "", "main");
        // Each wait makes sure that the job just started has reached its blocking point; quitting
        // earlier could miss the situation under test.
        wait_until([&] { return fakes.clock.sleeping() == 1; });
        app.dispatch("save_image", R"({"dataUrl":"data:,YWFh"})", "overlay-0");
        wait_until([&] { return fakes.save_dialog.requests().size() == 1; });
    }  // quit
    EXPECT_EQ(fakes.clock.sleeping(), 0) << "the capture job has ended";
    EXPECT_TRUE(fakes.windows.log_matching("emit overlay-0 overlay:init").empty())
        << "stopped mid-wait, not after giving up on the page";
    EXPECT_TRUE(fakes.notifier.shown().empty()) << "the dialog went away unanswered";
}

// The first task ends only once the waiting callback has run, the second only once a stop is
// requested. So stop_all has to do both before it can finish joining; joining without the callback
// would hang.
TEST(OwnedThreads, StopAllKeepsTheWaitersWorkGoingUntilEveryTaskHasEnded) {
    std::atomic<bool> loop_turned = false;
    std::atomic<bool> saw_stop = false;
    std::atomic<bool> late_task_ran = false;
    {
        // while_waiting stands for the event loop a task may be waiting on.
        OwnedThreads threads([&] { loop_turned = true; });
        threads.spawn([&](std::stop_token) { wait_until([&] { return loop_turned.load(); }); });
        threads.spawn([&](std::stop_token stop) {
            wait_until([&] { return stop.stop_requested(); });
            saw_stop = true;
        });
        threads.stop_all();
        // Read directly after stop_all returns, so the tasks must have been joined by then and not
        // merely asked to stop.
        EXPECT_TRUE(saw_stop);
        threads.spawn([&](std::stop_token) { late_task_ran = true; });
    }
    EXPECT_FALSE(late_task_ran) << "nothing starts once quitting has begun";
}

// The result tells how a sleep ended: false when stopped, true when the time ran out. The stop may
// arrive before or during the sleep, and both must give false. An empty token can never be
// stopped, so the second sleep runs its full millisecond.
TEST(SystemClock, ASleepEndsWhenItsStopIsRequested) {
    SystemClock clock;
    std::stop_source stop;
    std::jthread stopper([&] { stop.request_stop(); });
    EXPECT_FALSE(clock.sleep_for(std::chrono::hours(1), stop.get_token()));
    EXPECT_TRUE(clock.sleep_for(std::chrono::milliseconds(1), std::stop_token{}));
}

TEST(SystemClock, EverySleepStoppedFromAnotherThreadEnds) {
    // The stop races the sleeper's own wake-up: a wake-up the standard library
    // loses leaves a sleeper, and this test, hanging for good.
    SystemClock clock;
    for (int round = 0; round < 1000; ++round) {
        std::jthread sleeper(
            [&](std::stop_token stop) { EXPECT_FALSE(clock.sleep_for(std::chrono::hours(1), stop)); });
        // The jthread joins at the end of each round, which is where a sleeper that missed its
        // stop would hold the test.
        sleeper.request_stop();
    }
}

}  // namespace
}  // namespace quorvelle

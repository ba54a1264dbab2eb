// What a launch asks of the program: a start with "--capture" runs a capture
// instead of showing the window; a later launch hands over and either starts a
// capture ("--capture") or brings the main window forward.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace quorvelle {
namespace {

using testing::AppHarness;
using testing::make_capture;

TEST(LaunchRequests, AStartWithCaptureRunsACycleOverThePreparedOverlaysWithoutTheWindow) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--capture"}, std::vector<std::string>{"--autostart", "--capture"}}) {
        AppHarness h;
        h.fakes.screen.capture = make_capture({MonitorRect{0, 0, 4, 2}});
        ASSERT_TRUE(h.setup(arguments).ok());
        EXPECT_FALSE(h.fakes.windows.visible("main")) << arguments.size();
        EXPECT_EQ(h.fakes.windows.log_matching("create"), std::vector<std::string>{"create overlay-0"});
        ASSERT_EQ(h.fakes.threads.pending(), 1u);
        h.fakes.threads.run_pending();
        EXPECT_EQ(h.fakes.screen.captures_taken(), 1);
        EXPECT_EQ(h.fakes.windows.log_matching("emit overlay-0 overlay:init").size(), 1u);
    }
}

TEST(LaunchRequests, ASecondLaunchCapturesOrBringsTheWindowForward) {
    struct Case {
        std::vector<std::string> arguments;  // after the program path
        bool capture;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{"--autostart"}, false},  // the window comes forward whatever startHidden says
        {{"--capture"}, true},
        {{"--autostart", "--capture"}, true},
    };
    for (const Case& c : cases) {
        AppHarness h;
        ASSERT_TRUE(h.setup({"--autostart"}).ok());  // started hidden in the tray
        h.fakes.windows.clear_log();
        std::vector<std::string> arguments = {"/usr/bin/quorvelle-print"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        h.app.handle_second_launch(arguments);
        EXPECT_EQ(h.fakes.threads.pending(), c.capture ? 1u : 0u) << arguments.back();
        EXPECT_EQ(h.fakes.windows.visible("main"), !c.capture) << arguments.back();
    }
}

}  // namespace
}  // namespace quorvelle

// Notifications as the desktop receives them: the Notify call on the session
// bus carries the program's name, the title and the body.
#include "platform/linux/bus_notifier.hpp"
#include "support/desktop_main_loop.hpp"
#include "support/desktop_processes.hpp"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace quorvelle::linux_host {
namespace {

using testing::run_beside_main_loop;
using testing::WatchedProcess;
using ::testing::HasSubstr;

TEST(BusNotifier, TheNotificationReachesTheSessionBus) {
    WatchedProcess monitor({"dbus-monitor", "--session",
                            "interface='org.freedesktop.Notifications',member='Notify'"});
    // dbus-monitor announces itself once it is listening.
    ASSERT_TRUE(monitor.wait_for_output("NameLost")) << monitor.output();

    BusNotifier notifier;
    run_beside_main_loop([&] {
        Outcome status = notifier.notify("Quorvelle Print", "Captura copiada para a área de transferência");
        ASSERT_TRUE(status.ok()) << status.failure().description;
    });

    const std::string body = "string \"Captura copiada para a área de transferência\"";
    ASSERT_TRUE(monitor.wait_for_output(body)) << monitor.output();
    const std::string output = monitor.output();
    const std::string call = output.substr(output.find("member=Notify"));
    // Notify's arguments in order: application name, replaced id, icon, title, body.
    EXPECT_THAT(call, ::testing::ContainsRegex("string \"Quorvelle Print\"[[:space:]]+uint32 0[[:space:]]+"
                                               "string \"\"[[:space:]]+string \"Quorvelle Print\"[[:space:]]+" +
                                               body));
}

// Without a reachable notification service the caller hears about it. Runs in
// a fresh process, which gets a session bus address that leads nowhere.
TEST(BusNotifier, ReportsAServiceThatCannotBeReached) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvelle-bus", TRUE);
            BusNotifier notifier;
            Outcome status;
            run_beside_main_loop([&] { status = notifier.notify("Quorvelle Print", "Captura salva com sucesso"); });
            std::exit(!status.ok() && !status.failure().description.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A notification daemon that never answers holds up nothing: the notification
// goes out and the caller and the main loop go on at once. Runs in a fresh
// process with a private session bus whose daemon is the hung one.
TEST(BusNotifier, AHungNotificationDaemonHoldsUpNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The processes end with this block, before the exit.
            const int status = [] {
                WatchedProcess bus({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
                if (!bus.wait_for_output("\n")) return 2;
                const std::string address = bus.output().substr(0, bus.output().find('\n'));
                g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
                WatchedProcess daemon(
                    {std::filesystem::path(QUORVELLE_TESTS_DIR) / "support" / "hung_notification_daemon.py"});
                if (!daemon.wait_for_output("ready")) return 3;

                BusNotifier notifier;
                Outcome status;
                bool held = false;
                run_beside_main_loop([&] {
                    status = notifier.notify("Quorvelle Print", "Captura copiada para a área de transferência");
                    held = daemon.wait_for_output("Notify");
                });
                return status.ok() && held ? 0 : 1;
            }();
            std::exit(status);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvelle::linux_host

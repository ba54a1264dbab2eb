// Notifications as the desktop receives them: the Notify call on the session
// bus carries the program's name, the title and the body.
#include "platform/linux/libnotify_notifier.hpp"
#include "support/desktop_main_loop.hpp"
#include "support/desktop_processes.hpp"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvelle::linux_host {
namespace {

using testing::run_beside_main_loop;
using testing::WatchedProcess;
using ::testing::HasSubstr;

TEST(LibnotifyNotifier, TheNotificationReachesTheSessionBus) {
    WatchedProcess monitor({"dbus-monitor", "--session",
                            "interface='org.freedesktop.Notifications',member='Notify'"});
    // dbus-monitor announces itself once it is listening.
    ASSERT_TRUE(monitor.wait_for_output("NameLost")) << monitor.output();

    LibnotifyNotifier notifier;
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
TEST(LibnotifyNotifier, ReportsAServiceThatCannotBeReached) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvelle-bus", TRUE);
            LibnotifyNotifier notifier;
            Outcome status;
            run_beside_main_loop([&] { status = notifier.notify("Quorvelle Print", "Captura salva com sucesso"); });
            std::exit(!status.ok() && !status.failure().description.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvelle::linux_host

// The notification-area icon and its balloons, and the single instance across
// two processes.
#include <gtest/gtest.h>

#include "platform/windows/notification_tray.hpp"
#include "support/test_process.hpp"

namespace quorvelle::windows_host {
namespace {

// The shell's notification area, started with the desktop: under wine it comes
// up shortly after a session's first program.
bool notification_area_present() {
    for (DWORD waited = 0; waited < kHelperWait; waited += 50) {
        if (FindWindowW(L"Shell_TrayWnd", nullptr)) return true;
        Sleep(50);
    }
    return false;
}

TEST(NotificationTray, IconRegistersAndShowsABalloon) {
    ASSERT_TRUE(notification_area_present());
    EventLoop loop;
    NotificationTray tray(loop, LoadIconW(nullptr, IDI_APPLICATION));
    TrayIcon icon;
    icon.tooltip = "Quorvelle Print";
    icon.menu = {{"capture", "Capturar tela"}, {"", "", true}, {"quit", "Sair"}};
    const auto created = tray.create(icon);
    ASSERT_TRUE(created.ok()) << created.failure().description;
    const auto shown = tray.notify("Quorvelle Print", "Captura copiada para a área de transferência");
    EXPECT_TRUE(shown.ok()) << shown.failure().description;
    tray.remove();
    EXPECT_FALSE(tray.notify("Quorvelle Print", "sem ícone").ok());
}

TEST(SingleInstance, SecondLaunchEndsZeroAndSignalsTheFirst) {
    NamedEvent ready(kHelperReady);
    HelperProcess first(L"instance");
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(ready.wait(kHelperWait)) << "the first instance did not start";

    HelperProcess second(L"instance");
    EXPECT_EQ(second.wait_for_exit(kHelperWait), 0u);
    // The first instance ends 0 only once it was signalled (3 after its timer).
    EXPECT_EQ(first.wait_for_exit(kHelperWait), 0u);
}

}  // namespace
}  // namespace quorvelle::windows_host

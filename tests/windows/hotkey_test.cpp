// RegisterHotKey as the capture shortcut: key mapping, refusals, and the start-up
// fallback when another process holds PrintScreen.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/hotkeys.hpp"
#include "host/settings_store.hpp"
#include "platform/windows/hotkey_service.hpp"
#include "platform/windows/known_folder_paths.hpp"
#include "platform/windows/virtual_keys.hpp"
#include "support/test_process.hpp"

namespace quorvelle::windows_host {
namespace {

// The rejected names sit close to valid ones: F0 and F25 lie just outside F1 to F24, F01 adds a
// leading zero, and Keya and Find share first letters with accepted names, so checking a prefix
// alone would not pass.
TEST(VirtualKeys, NamesMapToTheKeysRegisterHotKeyTakes) {
    const struct {
        const char* code;
        std::optional<std::uint32_t> key;
    } cases[] = {
        {"KeyA", 'A'}, {"KeyZ", 'Z'}, {"Digit7", '7'}, {"Numpad3", VK_NUMPAD3},
        {"F1", VK_F1}, {"F24", VK_F24}, {"F25", std::nullopt}, {"F0", std::nullopt},
        {"F01", std::nullopt}, {"PrintScreen", VK_SNAPSHOT}, {"ArrowUp", VK_UP},
        {"Backquote", VK_OEM_3}, {"AudioVolumeUp", VK_VOLUME_UP}, {"Fn", std::nullopt},
        {"Unidentified", std::nullopt}, {"Keya", std::nullopt}, {"Find", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(virtual_key_for(c.code), c.key) << c.code;
}

class HotkeyServiceTest : public ::testing::Test {
protected:
    EventLoop loop;  // this thread is the event loop: requests run at once
    // Built from loop, so it must be declared after it: members are destroyed in reverse order,
    // and loop then outlives service.
    HotkeyService service{loop};
};

TEST_F(HotkeyServiceTest, ACombinationIsHeldOnceUntilUnregistered) {
    const Shortcut print_screen{0, "PrintScreen"};
    EXPECT_TRUE(service.register_shortcut(print_screen));
    EXPECT_FALSE(service.register_shortcut(print_screen));
    EXPECT_TRUE(service.unregister_shortcut(print_screen));
    EXPECT_FALSE(service.unregister_shortcut(print_screen));
    EXPECT_TRUE(service.register_shortcut(print_screen));
    // Fn has no virtual key, as the table above shows, so there is nothing to register.
    EXPECT_FALSE(service.register_shortcut({0, "Fn"}));
}

TEST_F(HotkeyServiceTest, StartUpFallsBackToControlShiftPWhenAnotherProcessHoldsPrintScreen) {
    // Both handles stay open for the whole test. The helper opens each event for a single
    // statement, and a named event disappears with its last handle, so without these a signal
    // could be lost.
    NamedEvent ready(kHelperReady), release(kHelperRelease);
    HelperProcess holder(L"hold-print-screen");
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(ready.wait(kHelperWait)) << "the other process did not get PrintScreen";

    KnownFolderPaths paths;
    SettingsStore settings(paths);
    Hotkeys hotkeys(service, settings);
    hotkeys.register_at_startup(std::nullopt);
    EXPECT_EQ(hotkeys.in_force(), "CommandOrControl+Shift+P");
    // Held by this process now, so nobody else gets it.
    EXPECT_FALSE(RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, 'P'));

    release.set();
    // The helper ends 0 after its wait and 2 when it could not register PrintScreen.
    EXPECT_EQ(holder.wait_for_exit(kHelperWait), 0u);
}

}  // namespace
}  // namespace quorvelle::windows_host

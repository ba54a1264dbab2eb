// The capture shortcut through the program: start-up candidates and the four
// hotkey commands, against a fake system-wide shortcut table.
#include <gtest/gtest.h>

#include "host/settings_file.hpp"
#include "support/app_harness.hpp"

namespace quorvelle {
namespace {

using testing::AppHarness;
using testing::read_file;
using testing::write_file;

// Follows the capture shortcut from start-up through changes, pauses and key presses, with a fake
// table that refuses shortcuts that are taken or already registered. Two spellings matter
// throughout: the accelerator text as the user or program wrote it, which the commands reply and
// the file stores, and the normalised form under which the table registers it. Start-up tries the
// stored accelerator, then two built-in ones, and the commands then work on whichever is in force.
// What is taken has to be set before setup runs, because setup makes the first registrations.
constexpr const char* kPrintScreen = "PrintScreen";
// The normalised form of the last start-up candidate, whose text is "CommandOrControl+Shift+P".
constexpr const char* kCtrlShiftP = "Control+Shift+KeyP";

// Leaves setup to the tests, since the settings file and the taken shortcuts must be in place
// before it runs.
class HotkeyStartup : public ::testing::Test {
protected:
    // The reply is JSON, so expected values carry their quotes; "\"\"" means that no shortcut
    // could be registered.
    std::string in_force() { return h.call("get_hotkey").text; }
    AppHarness h;
};

TEST_F(HotkeyStartup, PrintScreenWithoutStoredHotkey) {
    ASSERT_TRUE(h.setup().ok());
    EXPECT_EQ(in_force(), "\"PrintScreen\"");
    EXPECT_EQ(h.fakes.shortcuts.registered(), std::set<std::string>{kPrintScreen});
}

TEST_F(HotkeyStartup, FallsBackInOrderAndNeverSaves) {
    struct Case {
        std::optional<std::string> stored;
        std::set<std::string> taken;
        std::string in_force;
        std::vector<std::string> attempts;
    };
    // A stored "Alt+K" is tried as "Alt+KeyK", and each refusal moves on to the next candidate.
    // "Alt+nokey" cannot be parsed, so it never reaches the table and the first attempt is already
    // "PrintScreen". With all three taken the program still starts, with an empty accelerator.
    const std::vector<Case> cases = {
        {"Alt+K", {}, "\"Alt+K\"", {"register Alt+KeyK"}},
        {"Alt+K", {"Alt+KeyK"}, "\"PrintScreen\"", {"register Alt+KeyK", "register PrintScreen"}},
        {"Alt+nokey", {}, "\"PrintScreen\"", {"register PrintScreen"}},
        {std::nullopt, {kPrintScreen}, "\"CommandOrControl+Shift+P\"",
         {"register PrintScreen", "register Control+Shift+KeyP"}},
        {"Alt+K", {"Alt+KeyK", kPrintScreen, kCtrlShiftP}, "\"\"",
         {"register Alt+KeyK", "register PrintScreen", "register Control+Shift+KeyP"}},
    };
    for (const Case& c : cases) {
        // A new harness per case, because the attempts log and the settings file would otherwise
        // carry over.
        AppHarness fresh;
        // Without a stored hotkey the key is left out altogether instead of being written as null.
        const std::string text = c.stored ? "{\"hotkey\":\"" + *c.stored +
                                                "\",\"launchAtLogin\":false,\"startHidden\":true}"
                                          : R"({"launchAtLogin":false,"startHidden":true})";
        write_file(fresh.settings_file(), text);
        fresh.fakes.shortcuts.taken = c.taken;
        ASSERT_TRUE(fresh.setup().ok());
        EXPECT_EQ(fresh.call("get_hotkey").text, c.in_force) << text;
        EXPECT_EQ(fresh.fakes.shortcuts.log(), c.attempts) << text;
        // A fallback lasts for this launch only. Saving it would overwrite the user's choice,
        // which may be free again next time.
        EXPECT_EQ(read_file(fresh.settings_file()), text) << "start-up must not save";
    }
}

TEST_F(HotkeyStartup, GetSettingsReportsTheAcceleratorInForceNotTheStoredOne) {
    write_file(h.settings_file(), R"({"hotkey":"Alt+K","launchAtLogin":true,"startHidden":false})");
    h.fakes.shortcuts.taken = {"Alt+KeyK"};
    ASSERT_TRUE(h.setup().ok());
    EXPECT_EQ(h.call("get_settings").text,
              R"({"hotkey":"PrintScreen","launchAtLogin":true,"startHidden":false})");
}

class HotkeyCommands : public ::testing::Test {
protected:
    HotkeyCommands() { EXPECT_TRUE(h.setup().ok()); }  // "PrintScreen" in force

    // The text goes into the JSON without escaping, so it must not contain quotes or backslashes.
    std::string set(const std::string& accelerator) {
        return h.call("set_hotkey", R"({"accelerator":")" + accelerator + "\"}").text;
    }
    std::set<std::string> registered() { return h.fakes.shortcuts.registered(); }
    // Loads the file afresh, so it shows what was saved and not what is in force.
    std::optional<std::string> stored_hotkey() {
        return load_settings(h.fakes.paths).settings.hotkey;
    }

    AppHarness h;
};

TEST_F(HotkeyCommands, SameTextAnswersOkWithoutTouchingAnything) {
    const auto attempts = h.fakes.shortcuts.log().size();
    // Equal text is answered before the table is asked. A second registration would be refused and
    // turn this into a failure.
    EXPECT_EQ(set("PrintScreen"), R"({"ok":true,"hotkey":"PrintScreen"})");
    EXPECT_EQ(h.fakes.shortcuts.log().size(), attempts);
    EXPECT_FALSE(std::filesystem::exists(h.settings_file()));
}

TEST_F(HotkeyCommands, SuccessRegistersNewThenDropsOldAndSaves) {
    EXPECT_EQ(set("Ctrl+Alt+S"), R"({"ok":true,"hotkey":"Ctrl+Alt+S"})");
    const auto log = h.fakes.shortcuts.log();
    ASSERT_GE(log.size(), 2u);
    // Only the last two entries are compared, as setup has already logged its own registration.
    // The new shortcut comes first so that a refusal would leave the old one working. "Ctrl+Alt+S"
    // becomes "Alt+Control+KeyS": aliases are resolved and the modifiers put in a fixed order.
    EXPECT_EQ(std::vector(log.end() - 2, log.end()),
              (std::vector<std::string>{"register Alt+Control+KeyS", "unregister PrintScreen"}));
    EXPECT_EQ(registered(), std::set<std::string>{"Alt+Control+KeyS"});
    EXPECT_EQ(h.call("get_hotkey").text, "\"Ctrl+Alt+S\"");
    // The file keeps the text as typed, not the normalised form.
    EXPECT_EQ(stored_hotkey(), "Ctrl+Alt+S");
}

TEST_F(HotkeyCommands, RefusedOrUnparsableKeepsTheOldShortcutAndSavesNothing) {
    h.fakes.shortcuts.taken = {"Control+KeyT"};
    // Only "Ctrl+T" meets a taken shortcut; the other three fail as text. Both kinds of failure
    // get the same reply, naming the shortcut that still works.
    for (const std::string refused : {"Ctrl+T", "F36", "Ctrl+", "ctrl+shift"}) {
        EXPECT_EQ(set(refused), R"({"ok":false,"hotkey":"PrintScreen"})") << refused;
    }
    // Another spelling of the shortcut in force is refused by the service.
    EXPECT_EQ(set("PrintScreen+PrintScreen"), R"({"ok":false,"hotkey":"PrintScreen"})");
    EXPECT_EQ(registered(), std::set<std::string>{kPrintScreen});
    EXPECT_FALSE(std::filesystem::exists(h.settings_file()));
}

TEST_F(HotkeyCommands, PauseAndResumeKeepTheAcceleratorInForce) {
    EXPECT_EQ(h.call("pause_hotkey").text, "null");
    // Pausing removes the registration but not the accelerator, which resume needs to register it
    // again.
    EXPECT_TRUE(registered().empty());
    EXPECT_EQ(h.call("get_hotkey").text, "\"PrintScreen\"");
    EXPECT_EQ(h.call("resume_hotkey").text, "null");
    EXPECT_EQ(registered(), std::set<std::string>{kPrintScreen});
    // A second resume is refused by the service and changes nothing.
    EXPECT_EQ(h.call("resume_hotkey").text, "null");
    EXPECT_EQ(registered(), std::set<std::string>{kPrintScreen});
}

TEST_F(HotkeyCommands, ChangeDuringPauseIsActiveAtOnce) {
    h.call("pause_hotkey");
    EXPECT_EQ(set("Alt+F2"), R"({"ok":true,"hotkey":"Alt+F2"})");
    // The old shortcut was already unregistered by the pause, and the change does not wait for
    // resume. The later resume finds the new one registered and must leave it so.
    EXPECT_EQ(registered(), std::set<std::string>{"Alt+F2"});
    h.call("resume_hotkey");
    EXPECT_EQ(registered(), std::set<std::string>{"Alt+F2"});
    EXPECT_EQ(stored_hotkey(), "Alt+F2");
}

TEST_F(HotkeyCommands, RespellingDuringPauseLeavesItUnregisteredUntilResume) {
    AppHarness fresh;
    // Makes the fallback the one in force, since its text has a second spelling for the same
    // shortcut.
    fresh.fakes.shortcuts.taken = {kPrintScreen};
    ASSERT_TRUE(fresh.setup().ok());
    ASSERT_EQ(fresh.call("get_hotkey").text, "\"CommandOrControl+Shift+P\"");
    fresh.call("pause_hotkey");
    EXPECT_EQ(fresh.call("set_hotkey", R"({"accelerator":"Control+Shift+P"})").text,
              R"({"ok":true,"hotkey":"Control+Shift+P"})");
    // Both texts mean "Control+Shift+KeyP". When the new one is registered and then the old one
    // dropped, both steps concern the same entry, so unlike a real change during a pause this one
    // leaves the table empty.
    EXPECT_TRUE(fresh.fakes.shortcuts.registered().empty());
    fresh.call("resume_hotkey");
    EXPECT_EQ(fresh.fakes.shortcuts.registered(), std::set<std::string>{kCtrlShiftP});
}

TEST_F(HotkeyCommands, NoShortcutInForce) {
    AppHarness fresh;
    fresh.fakes.shortcuts.taken = {kPrintScreen, kCtrlShiftP};
    ASSERT_TRUE(fresh.setup().ok());
    fresh.call("pause_hotkey");
    fresh.call("resume_hotkey");
    // The two entries are the refused start-up attempts; without an accelerator in force, pause
    // and resume make no request.
    EXPECT_EQ(fresh.fakes.shortcuts.log().size(), 2u) << "nothing to pause or resume";
    EXPECT_EQ(fresh.call("set_hotkey", R"({"accelerator":"F9"})").text,
              R"({"ok":true,"hotkey":"F9"})");
    EXPECT_EQ(fresh.fakes.shortcuts.log().back(), "register F9") << "no old one to drop";
}

TEST(HotkeyHandler, PressStartsOneCaptureThreadReleaseNone) {
    AppHarness h;
    ASSERT_TRUE(h.setup().ok());
    ASSERT_TRUE(h.fakes.shortcuts.handler);
    // A key press arrives as two events, and acting on the release too would start a second
    // capture.
    h.fakes.shortcuts.handler(Shortcut{0, "PrintScreen"}, KeyState::Released);
    EXPECT_EQ(h.fakes.threads.pending(), 0u);
    // Alt+Q is not the shortcut in force, yet the press starts a capture: the handler goes by the
    // key state and does not compare the shortcut.
    h.fakes.shortcuts.handler(Shortcut{kModAlt, "KeyQ"}, KeyState::Pressed);
    EXPECT_EQ(h.fakes.threads.pending(), 1u);
    EXPECT_EQ(h.fakes.screen.captures_taken(), 0) << "the handler does not capture itself";
    h.fakes.threads.run_pending();
    EXPECT_EQ(h.fakes.screen.captures_taken(), 1);
}

}  // namespace
}  // namespace quorvelle

// The setup step, the main window and the tray.
#include <gtest/gtest.h>

#include <functional>

#include "support/app_harness.hpp"

namespace quorvelle {
namespace {

using testing::AppHarness;
using testing::write_file;

// Showing the main window makes these three requests in this order. Tests compare whole logs with
// the list, so an extra or reordered request fails them.
const std::vector<std::string> kShowMain = {"show main", "unminimize main", "focus main"};

// Both keys are written each time: settings_text(false, true) gives
// {"launchAtLogin":false,"startHidden":true}.
std::string settings_text(bool launch_at_login, bool start_hidden) {
    return std::string("{\"launchAtLogin\":") + (launch_at_login ? "true" : "false") +
           ",\"startHidden\":" + (start_hidden ? "true" : "false") + "}";
}

// The window stays hidden when startHidden is true and one argument is exactly --autostart, at
// whatever position. Another letter case or an added "=1" makes it an ordinary start.
TEST(SetupStep, ShowsTheMainWindowUnlessALoginStartStaysInTheTray) {
    struct Case {
        std::optional<bool> start_hidden;  // nothing: no settings file
        std::vector<std::string> arguments;
        bool shown;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {}, true},
        {std::nullopt, {"--autostart"}, false},  // the default startHidden is true
        {true, {}, true},
        {true, {"--autostart"}, false},
        {false, {"--autostart"}, true},
        {true, {"--other", "--autostart"}, false},
        {true, {"--AUTOSTART"}, true},
        {true, {"--autostart=1"}, true},
    };
    for (const Case& c : cases) {
        AppHarness h;
        if (c.start_hidden) write_file(h.settings_file(), settings_text(false, *c.start_hidden));
        ASSERT_TRUE(h.setup(c.arguments).ok());
        // Counting the log entries catches a window shown twice, which the visibility flag checked
        // below cannot tell from one shown once.
        EXPECT_EQ(h.fakes.windows.log_matching("show main").size(), c.shown ? 1u : 0u)
            << (c.arguments.empty() ? "" : c.arguments.back());
        EXPECT_EQ(h.fakes.windows.visible("main"), c.shown);
    }
}

// Calls the app directly, because the harness would put a program path first. Here --autostart
// itself stands at index 0 and still has to hide the window.
TEST(SetupStep, TheProgramPathCountsInTheScanForAutostart) {
    AppHarness h;
    ASSERT_TRUE(h.app.setup({"--autostart"}).ok());
    EXPECT_FALSE(h.fakes.windows.visible("main"));
}

// The fake logs a call before it fails, so the log proves the attempt while setup has to succeed
// regardless.
TEST(SetupStep, BringsTheLoginStartInLineWithTheSettingIgnoringFailures) {
    for (const bool launch : {true, false}) {
        AppHarness h;
        h.fakes.login_start.fails = true;
        write_file(h.settings_file(), settings_text(launch, true));
        ASSERT_TRUE(h.setup().ok());
        EXPECT_EQ(h.fakes.login_start.log(),
                  std::vector<std::string>{launch ? "enable" : "disable"});
    }
}

// An empty expected list means neither enable nor disable was called. A settings folder that does
// not exist counts as a first run and gives "disable", but an existing folder without the file
// does not.
TEST(SetupStep, SettingsThatCannotBeReadLeaveTheLoginStartAlone) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path& file)> make;
        std::vector<std::string> login_start;
    };
    namespace fs = std::filesystem;
    const std::vector<Case> cases = {
        {"first run", [](const fs::path&) {}, {"disable"}},
        {"valid", [](const fs::path& f) { write_file(f, settings_text(false, true)); }, {"disable"}},
        {"truncated", [](const fs::path& f) { write_file(f, R"({"launchAtLogin":false,)"); }, {}},
        {"missing key", [](const fs::path& f) { write_file(f, R"({"startHidden":true})"); }, {}},
        {"folder", [](const fs::path& f) { fs::create_directories(f); }, {}},
#ifndef _WIN32  // symbolic links as a POSIX system has them
        {"dangling link",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path());
             // The link's target is never created, so the folder has an entry with the settings
             // name although opening it fails. That must not pass for a first run.
             fs::create_symlink("gone.json", f);
         },
         {}},
#endif
        {"an earlier save could not write it",
         [](const fs::path& f) { fs::create_directories(f.parent_path()); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        // The file has to be in place before setup, which reads it.
        c.make(h.settings_file());
        ASSERT_TRUE(h.setup().ok());
        EXPECT_EQ(h.fakes.login_start.log(), c.login_start);
    }
}

// Overlays are numbered from 0, so three monitors give overlay-0 to overlay-2. A count of zero and
// a failed count both fall back to overlay-0 alone.
TEST(SetupStep, PreparesOneOverlayPerMonitorAndAtLeastOne) {
    struct Case {
        Result<std::size_t> count;
        std::vector<std::string> created;
    };
    const std::vector<Case> cases = {
        {std::size_t{3}, {"create overlay-0", "create overlay-1", "create overlay-2"}},
        {std::size_t{0}, {"create overlay-0"}},
        {Failure{"no display"}, {"create overlay-0"}},
    };
    for (const Case& c : cases) {
        AppHarness h;
        h.fakes.screen.monitor_count = c.count;
        ASSERT_TRUE(h.setup().ok());
        EXPECT_EQ(h.fakes.windows.log_matching("create"), c.created);
    }
}

TEST(SetupStep, StepsRunInOrderAndTheWindowComesLast) {
    AppHarness h;
    // The hook runs in the middle of setup, during the request for the first overlay, so it sees
    // just what the earlier steps have done: tray, login start and shortcuts.
    h.fakes.windows.after_request = [&h](const std::string& entry) {
        if (entry == "create overlay-0") {
            EXPECT_TRUE(h.fakes.tray.icon.has_value()) << "tray before the overlays";
            EXPECT_EQ(h.fakes.login_start.log().size(), 1u);
            EXPECT_FALSE(h.fakes.shortcuts.registered().empty());
        }
    };
    ASSERT_TRUE(h.setup().ok());
    const auto log = h.fakes.windows.log();
    // One overlay for the fake's default single monitor plus the three requests for the main
    // window. The assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "create overlay-0");
    EXPECT_EQ(std::vector(log.begin() + 1, log.end()), kShowMain);
}

TEST(SetupStep, FailsOnlyWhenTheTrayCannotBeBuilt) {
    AppHarness h;
    h.fakes.tray.failure = "no tray";
    const Outcome status = h.setup();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().description, "no tray");
}

// The file holds an array instead of an object. Its values land by position in hotkey,
// launchAtLogin and startHidden, and the null hotkey is reported as PrintScreen.
TEST(SetupStep, StoresTheLoadedSettings) {
    AppHarness h;
    write_file(h.settings_file(), R"([null,true,false])");
    ASSERT_TRUE(h.setup().ok());
    EXPECT_EQ(h.call("get_settings").text,
              R"({"hotkey":"PrintScreen","launchAtLogin":true,"startHidden":false})");
}

TEST(MainWindow, ShowRestoresAndFocusesOrDoesNothingWithoutWindow) {
    AppHarness h;
    h.app.show_main_window();
    EXPECT_EQ(h.fakes.windows.log(), kShowMain);
    h.fakes.windows.clear_log();
    // The fake logs requests even for a label it does not know, so the empty log below shows that
    // the app looked for the window before asking anything of it.
    h.fakes.windows.close_window("main");
    h.app.show_main_window();
    EXPECT_TRUE(h.fakes.windows.log().empty());
}

// Starts each test after a login start without a settings file: the tray icon exists, the main
// window is hidden and the log is empty.
class Tray : public ::testing::Test {
protected:
    Tray() {
        EXPECT_TRUE(h.setup({"--autostart"}).ok());  // main window stays hidden
        // Setup has logged the creation of an overlay; dropping it lets the tests compare whole
        // logs.
        h.fakes.windows.clear_log();
    }
    // Valid only once setup has stored an icon, since it dereferences the optional.
    TrayIcon& icon() { return *h.fakes.tray.icon; }
    AppHarness h;
};

TEST_F(Tray, MenuAndTooltip) {
    EXPECT_EQ(icon().tooltip, "Quorvelle Print");
    EXPECT_FALSE(icon().menu_on_left_click);
    ASSERT_EQ(icon().menu.size(), 4u);
    const std::vector<std::tuple<std::string, std::string, bool>> expected = {
        {"capture", "Capturar tela", false},
        {"open", "Abrir Quorvelle Print", false},
        {"", "", true},
        {"quit", "Sair", false},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TrayMenuEntry& entry = icon().menu[i];
        // Compares the three fields with the expected tuple in one step, through references and
        // without copying the entry.
        EXPECT_EQ(std::tie(entry.id, entry.text, entry.separator), expected[i]);
    }
}

TEST_F(Tray, MenuItems) {
    icon().on_menu("capture");
    EXPECT_EQ(h.fakes.threads.pending(), 1u) << "the capture runs on its own thread";
    // The fake keeps the task without running it, so choosing the item may not touch a window
    // itself.
    EXPECT_TRUE(h.fakes.windows.log().empty());

    icon().on_menu("open");
    EXPECT_EQ(h.fakes.windows.log(), kShowMain);

    h.fakes.windows.clear_log();
    // Menu ids match exactly: neither "Open" nor an empty id does anything, and the one pending
    // task is still the capture from above.
    icon().on_menu("Open");
    icon().on_menu("");
    EXPECT_TRUE(h.fakes.windows.log().empty());
    EXPECT_EQ(h.fakes.threads.pending(), 1u);

    icon().on_menu("quit");
    EXPECT_EQ(h.fakes.windows.log(), std::vector<std::string>{"quit 0"});
    EXPECT_FALSE(h.fakes.tray.removed);
}

TEST_F(Tray, QuitEndsTheProcessAtOnceWhenTheLoopCannotBeAsked) {
    h.fakes.windows.quit_delivered = false;
    // The threadsafe style runs the test again from its start in a new process, so the exit ends
    // that child and not the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(icon().on_menu("quit"), ::testing::ExitedWithCode(0), "");
}

TEST_F(Tray, OnlyALeftClickReleaseShowsTheMainWindow) {
    struct Case {
        TrayIconEvent event;
        bool shows;
    };
    using K = TrayEventKind;
    using B = MouseButton;
    using S = ButtonState;
    const std::vector<Case> cases = {
        {{K::Click, B::Left, S::Up}, true},      {{K::Click, B::Left, S::Down}, false},
        {{K::Click, B::Right, S::Up}, false},    {{K::Click, B::Middle, S::Up}, false},
        {{K::DoubleClick, B::Left, S::Up}, false}, {{K::Enter, B::Left, S::Up}, false},
        {{K::Move, B::Left, S::Up}, false},      {{K::Leave, B::Left, S::Up}, false},
    };
    for (const Case& c : cases) {
        // The icon and log are shared by all cases, so each has to start from an empty log.
        h.fakes.windows.clear_log();
        icon().on_icon(c.event);
        EXPECT_EQ(h.fakes.windows.log(), c.shows ? kShowMain : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace quorvelle

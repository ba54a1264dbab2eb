// The command table: names, argument decoding and reply shapes.
#include <gtest/gtest.h>

#include "host/settings_file.hpp"
#include "support/app_harness.hpp"

namespace quorvelle {
namespace {

using testing::AppHarness;

// Checks how commands sent by name with a JSON text body are looked up, decoded and answered.
// Calls go through the harness; the tests compare the reply's kind and text, then inspect the
// fakes for what the command did or left undone. Work that a command defers waits in the fake
// thread queue until the test runs it, so the state between reply and work can be examined. The
// names listed here feed the malformed-body test; "copy_pixels" is not among them because its body
// is raw bytes instead of JSON.
const std::vector<std::string> kCommandNames = {
    "get_platform",  "start_capture", "get_hotkey",    "minimize_window",
    "hide_window",   "get_settings",  "set_hotkey",    "set_launch",
    "pause_hotkey",  "resume_hotkey", "overlay_ready", "overlay_painted",
    "get_capture",   "copy_image",    "save_image",    "cancel_capture",
};

// Starts each test from a first run: setup has succeeded, no settings file exists, and
// "PrintScreen" is the shortcut in force.
class Commands : public ::testing::Test {
protected:
    Commands() {
        EXPECT_TRUE(h.setup().ok());
        // Drops whatever setup asked of the windows, so that comparisons with the whole log count
        // only the test's own calls.
        h.fakes.windows.clear_log();
    }
    AppHarness h;
};

TEST_F(Commands, NamesOutsideTheTableAreNotHandled) {
    // Lookup is exact: a change of case, a trailing space or a camel-case spelling makes the name
    // unknown. NotHandled is a separate kind from Error, which stands for a known command that
    // failed.
    for (const std::string name :
         {"", "GET_PLATFORM", "Get_platform", "get_platform ", "getPlatform",
          "quit", "end_capture", "run_capture"}) {
        EXPECT_EQ(h.call(name, "{}").kind, Reply::Kind::NotHandled) << name;
    }
    // The explicit length 13 takes in the NUL after the 12 letters of "get_platform". A lookup
    // that stopped at the NUL would wrongly find the command.
    EXPECT_EQ(h.call(std::string_view("get_platform\0", 13)).kind, Reply::Kind::NotHandled);
}

TEST_F(Commands, EveryCommandRejectsABodyThatIsNotAnObject) {
    for (const std::string& name : kCommandNames) {
        // Commands that take no arguments must refuse these too. "{} {}" begins with a valid
        // object, so it shows that text after the object is an error as well.
        for (const std::string body : {"[]", "null", "1", "\"x\"", "{", "{} {}", "not json"}) {
            const Reply reply = h.call(name, body);
            EXPECT_EQ(reply.kind, Reply::Kind::Error) << name << " " << body;
            EXPECT_FALSE(reply.text.empty());
        }
    }
    // A "start_capture" that had run would have queued a thread, and the window commands would
    // have left log entries.
    EXPECT_EQ(h.fakes.threads.pending(), 0u);
    EXPECT_TRUE(h.fakes.windows.log().empty()) << "no body ran";
}

TEST_F(Commands, EmptyBodyCountsAsNoArgumentsAndExtraKeysAreIgnored) {
    EXPECT_EQ(h.call("get_hotkey", "").text, "\"PrintScreen\"");
    EXPECT_EQ(h.call("get_hotkey", R"({"accelerator":"F1","x":[1]})").text, "\"PrintScreen\"");
    // The negative index would be an error for "get_capture", but here it is a key the command
    // does not use, so its value is not checked.
    EXPECT_EQ(h.call("set_hotkey", R"({"x":null,"accelerator":"F1","index":-1})").text,
              R"({"ok":true,"hotkey":"F1"})");
}

TEST_F(Commands, ArgumentsOfTheWrongShapeFailBeforeTheBodyRuns) {
    // The index must be written as an integer from 0 to 2^64 - 1: 18446744073709551616 is one too
    // large, and 1.0 fails although its value is whole. Keys are case-sensitive, null does not
    // stand in for a value, and "set_launch" needs both of its flags, so a partial change is
    // refused as a whole.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"get_capture", "{}"},
        {"get_capture", R"({"index":-1})"},
        {"get_capture", R"({"index":1.5})"},
        {"get_capture", R"({"index":1.0})"},
        {"get_capture", R"({"index":18446744073709551616})"},
        {"get_capture", R"({"index":"0"})"},
        {"get_capture", R"({"index":null})"},
        {"get_capture", R"({"Index":0})"},
        {"set_hotkey", "{}"},
        {"set_hotkey", R"({"accelerator":null})"},
        {"set_hotkey", R"({"accelerator":["F1"]})"},
        {"set_launch", R"({"launchAtLogin":true})"},
        {"set_launch", R"({"startHidden":false})"},
        {"set_launch", R"({"launchAtLogin":1,"startHidden":false})"},
        {"set_launch", R"({"launchAtLogin":true,"startHidden":"false"})"},
        {"copy_image", "{}"},
        {"copy_image", R"({"dataUrl":42})"},
        {"save_image", R"({"dataurl":"data:,"})"},
    };
    for (const auto& [name, body] : cases) {
        const Reply reply = h.call(name, body);
        EXPECT_EQ(reply.kind, Reply::Kind::Error) << name << " " << body;
        // The error text has to name the command, so that a logged failure can be traced to its
        // call.
        EXPECT_NE(reply.text.find(name), std::string::npos) << reply.text;
    }
    EXPECT_EQ(h.call("get_settings").text,
              R"({"hotkey":"PrintScreen","launchAtLogin":false,"startHidden":true})");
    // The first successful save creates this file, so its absence shows that none of the refused
    // calls got as far as saving.
    EXPECT_FALSE(std::filesystem::exists(h.settings_file()));
    EXPECT_EQ(h.fakes.login_start.log().size(), 1u) << "only the start-up call";
    EXPECT_TRUE(h.fakes.clipboard.content() == std::nullopt);
    EXPECT_EQ(h.fakes.threads.pending(), 0u);
}

TEST_F(Commands, IndexAcceptsEveryNonNegativeSixtyFourBitInteger) {
    // The largest value is 2^64 - 1, and "-0" counts as zero. No capture is open, so a well-formed
    // index yields empty bytes instead of an error; callers can tell "nothing there" from a
    // malformed request.
    for (const std::string index : {"0", "-0", "7", "18446744073709551615"}) {
        const Reply reply = h.call("get_capture", "{\"index\":" + index + "}");
        EXPECT_EQ(reply.kind, Reply::Kind::Bytes) << index;
        EXPECT_TRUE(reply.bytes.empty());
    }
}

TEST_F(Commands, GetPlatformRepliesThePlatformName) {
    EXPECT_EQ(h.call("get_platform").text, "\"linux\"");
    EXPECT_EQ(h.call("get_platform").text, "\"linux\"");
    testing::FakeServices fakes;
    // The same test binary answers "win32" here, so the name comes from the services handed to App
    // and not from the platform the code was built for.
    App windows_app(fakes.services("win32"));
    const Reply reply = windows_app.dispatch("get_platform", "", "overlay-0");
    EXPECT_EQ(reply.kind, Reply::Kind::Json);
    EXPECT_EQ(reply.text, "\"win32\"");
}

TEST_F(Commands, WindowCommandsActOnTheCallingWindowAndAlwaysReplyNull) {
    EXPECT_EQ(h.call("minimize_window", "", "main").text, "null");
    EXPECT_EQ(h.call("hide_window", "", "overlay-3").text, "null");
    // No window called "gone" was set up by the test, yet the request is passed on and the reply
    // stays null: the command forwards the caller's label as it is.
    EXPECT_EQ(h.call("hide_window", "", "gone").text, "null");
    EXPECT_EQ(h.fakes.windows.log(),
              (std::vector<std::string>{"minimize main", "hide overlay-3", "hide gone"}));
}

TEST_F(Commands, StartCaptureRepliesBeforeTheCaptureRuns) {
    const Reply reply = h.call("start_capture");
    EXPECT_EQ(reply.kind, Reply::Kind::Json);
    EXPECT_EQ(reply.text, "null");
    // The capture is only queued. The test never runs the queue, which is why the screen has not
    // been read.
    EXPECT_EQ(h.fakes.threads.pending(), 1u);
    EXPECT_EQ(h.fakes.screen.captures_taken(), 0);
}

TEST_F(Commands, RepliesKeepTheirKeyOrderAndEscapeText) {
    EXPECT_EQ(h.call("set_hotkey", R"({"accelerator":"Ctrl+\"é\\"})").text,
              R"({"ok":false,"hotkey":"PrintScreen"})");
    // The keys are sent in the opposite order to the one "get_settings" must reply in.
    EXPECT_EQ(h.call("set_launch", R"({"startHidden":false,"launchAtLogin":true})").text, "null");
    EXPECT_EQ(h.call("get_settings").text,
              R"({"hotkey":"PrintScreen","launchAtLogin":true,"startHidden":false})");
}

TEST_F(Commands, SetLaunchStoresSavesThenAppliesEveryCombination) {
    for (const bool launch : {true, false}) {
        for (const bool hidden : {true, false}) {
            const std::string body = std::string("{\"launchAtLogin\":") +
                                     (launch ? "true" : "false") +
                                     ",\"startHidden\":" + (hidden ? "true" : "false") + "}";
            EXPECT_EQ(h.call("set_launch", body).text, "null");
            // Reading the file back checks what was saved, not what memory holds. The hotkey stays
            // unset, because the default in force is not a choice the user stored.
            EXPECT_EQ(load_settings(h.fakes.paths).settings, (Settings{std::nullopt, launch, hidden}));
            EXPECT_EQ(h.fakes.login_start.log().back(), launch ? "enable" : "disable");
        }
    }
}

TEST_F(Commands, SetLaunchKeepsTheHotkeyAndSurvivesFailures) {
    // Creates the file that is made read-only below, holding "F8" with the default flags false and
    // true.
    h.call("set_hotkey", R"({"accelerator":"F8"})");
    h.fakes.login_start.fails = true;
    std::filesystem::permissions(h.settings_file(), std::filesystem::perms::owner_read);
    // Neither the failed save nor the failed login-start change reaches the caller. Memory takes
    // the new flags all the same, so it and the file differ from here on.
    EXPECT_EQ(h.call("set_launch", R"({"launchAtLogin":true,"startHidden":false})").text, "null");
    EXPECT_EQ(h.call("get_settings").text,
              R"({"hotkey":"F8","launchAtLogin":true,"startHidden":false})");
    EXPECT_EQ(load_settings(h.fakes.paths).settings, (Settings{"F8", false, true}))
        << "the read-only file keeps the last change that could be written";
}

TEST_F(Commands, FirstRunFileWhenLaunchAtLoginIsSwitchedOn) {
    h.call("set_launch", R"({"launchAtLogin":true,"startHidden":true})");
    // Compared byte for byte: two-space indent, no final newline, and a null hotkey although
    // "PrintScreen" is in force.
    EXPECT_EQ(testing::read_file(h.settings_file()),
              "{\n  \"hotkey\": null,\n  \"launchAtLogin\": true,\n  \"startHidden\": true\n}");
}

TEST_F(Commands, ConcurrentChangesLeaveOneShortcutAndTheFileMatchesMemory) {
    // Queues 150 threads. The keys run from F1 to F24 and start over, so i = 24 asks for F1 again
    // and i = 49 for F2; repeats of the shortcut in force are therefore possible.
    for (int i = 0; i < 50; ++i) {
        h.fakes.threads.spawn([this, i](std::stop_token) {
            h.call("set_launch", i % 2 ? R"({"launchAtLogin":true,"startHidden":false})"
                                       : R"({"launchAtLogin":false,"startHidden":true})");
        });
        h.fakes.threads.spawn([this, i](std::stop_token) {
            h.call("set_hotkey", "{\"accelerator\":\"F" + std::to_string(1 + i % 24) + "\"}");
        });
        h.fakes.threads.spawn([this](std::stop_token) { h.call("get_settings"); });
    }
    h.fakes.threads.run_pending_in_parallel();
    // Which change comes last depends on the scheduling, so no fixed value can be expected. The
    // file is taken as the reference and memory must agree with it.
    const Settings saved = load_settings(h.fakes.paths).settings;
    const std::string in_force = h.call("get_hotkey").text;
    EXPECT_EQ("\"" + saved.hotkey.value_or("") + "\"", in_force);
    EXPECT_EQ(h.fakes.shortcuts.registered().size(), 1u) << "no registration left behind";
    const std::string expected =
        "{\"hotkey\":" + in_force + ",\"launchAtLogin\":" +
        (saved.launch_at_login ? "true" : "false") + ",\"startHidden\":" +
        (saved.start_hidden ? "true" : "false") + "}";
    EXPECT_EQ(h.call("get_settings").text, expected);
}

TEST_F(Commands, OverlayReadyIsTheCallingWindow) {
    h.fakes.screen.capture = testing::make_capture({{0, 0, 2, 2}});
    h.call("cancel_capture");
    // If a report from "main" counted for the overlay, the caller's label would be ignored. The
    // second report from "overlay-0" must do no harm.
    h.call("overlay_ready", "", "main");  // not the overlay's label
    h.call("overlay_ready", "", "overlay-0");
    h.call("overlay_ready", "", "overlay-0");
    h.fakes.windows.hide("main");
    h.call("start_capture");
    h.fakes.threads.run_pending();
    // The overlay reported before the capture began, so the run had no reason to sleep while
    // waiting for it.
    EXPECT_TRUE(h.fakes.clock.sleeps().empty());
}

}  // namespace
}  // namespace quorvelle

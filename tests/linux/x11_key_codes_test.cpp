// The physical key table: every key name the program knows, and the X keycodes
// (input event code + 8) they come out as, whatever the keyboard layout.
#include "platform/linux/x11_key_codes.hpp"

#include "host/key_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace quorvelle::linux_host {
namespace {

// Every name a shortcut's key can have: the program's own list, so a name added
// there without an X keycode here fails this test.
const std::set<std::string> kKeyNames = [] {
    std::set<std::string> names;
    for (const std::string_view name : key_names()) names.emplace(name);
    return names;
}();

// Keys that cannot be registered on X11: the kernel has no input event code for
// them, or their code lies beyond the keycodes the X core protocol carries.
const std::set<std::string> kNoXKeycode{
    // no input event code
    "NumpadBackspace", "NumpadClear", "NumpadClearEntry", "NumpadMemoryAdd", "NumpadMemoryClear",
    "NumpadMemoryRecall", "NumpadMemoryStore", "NumpadMemorySubtract", "FnLock", "Hyper", "Super",
    "Turbo", "Resume", "Unidentified", "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32",
    "F33", "F34", "F35",
    // input event code above 247
    "Fn", "NumpadHash", "NumpadStar", "KeyboardLayoutSelect", "LaunchAssistant",
    "LaunchControlPanel", "LaunchScreenSaver", "MicrophoneMuteToggle", "PrivacyScreenToggle",
    "SelectTask", "ZoomToggle",
};

TEST(X11KeyCodes, TheTableHoldsEveryKeyNameOnce) {
    std::multiset<std::string> listed;
    for (const KeyCodeEntry& entry : key_code_table()) listed.emplace(entry.name);

    EXPECT_EQ(listed.size(), 215u);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), kKeyNames);
}

TEST(X11KeyCodes, EveryKeyHasAnXKeycodeExceptTheUnmappableOnes) {
    std::set<std::string> without;
    for (const std::string& name : kKeyNames)
        if (!x_keycode_for_key(name)) without.insert(name);

    EXPECT_EQ(without, kNoXKeycode);
}

// Keycodes as the X server's evdev keycode set names them (<AC01> = 38, ...).
TEST(X11KeyCodes, KeysComeOutAsTheirPhysicalXKeycodes) {
    const std::map<std::string, int> expected{
        {"KeyA", 38},           {"KeyQ", 24},          {"KeyZ", 52},
        {"Digit1", 10},         {"Backquote", 49},     {"IntlBackslash", 94},
        {"Escape", 9},          {"Space", 65},         {"ControlLeft", 37},
        {"MetaLeft", 133},      {"ContextMenu", 135},  {"ArrowUp", 111},
        {"F1", 67},             {"F12", 96},           {"F13", 191},
        {"F24", 202},           {"PrintScreen", 107},  {"Pause", 127},
        {"Numpad0", 90},        {"NumpadEnter", 104},  {"KanaMode", 101},
        {"AudioVolumeUp", 123}, {"BrowserBack", 166},  {"MediaPlayPause", 172},
    };
    for (const auto& [name, keycode] : expected) {
        auto found = x_keycode_for_key(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(*found, keycode) << name;
    }
}

// Only the legacy names of the Japanese kana keys share a key with their
// standard names; any other shared keycode would be a slip in the table.
TEST(X11KeyCodes, NoTwoKeysShareAKeycodeExceptKnownAliases) {
    std::map<int, std::set<std::string>> names_by_keycode;
    for (const std::string& name : kKeyNames)
        if (auto keycode = x_keycode_for_key(name)) names_by_keycode[*keycode].insert(name);

    std::set<std::set<std::string>> shared;
    for (const auto& [keycode, names] : names_by_keycode)
        if (names.size() > 1) shared.insert(names);

    EXPECT_EQ(shared, (std::set<std::set<std::string>>{{"Hiragana", "Lang4"}, {"Katakana", "Lang3"}}));
}

TEST(X11KeyCodes, NamesOutsideTheListHaveNoKeycode) {
    for (const char* name : {"VolumeUp", "keya", "", "F36", "Ctrl"}) {
        EXPECT_FALSE(evdev_code_for_key(name)) << name;
        EXPECT_FALSE(x_keycode_for_key(name)) << name;
    }
}

}  // namespace
}  // namespace quorvelle::linux_host

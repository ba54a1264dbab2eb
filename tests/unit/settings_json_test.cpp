/*
 * Pins down the JSON text of the settings in both directions. Tables of cases feed parse_settings
 * and format_settings, each row running as a test of its own, and a last test sends values through
 * both. Reading is lenient about layout, key order and unknown keys but gives nothing at all when
 * a setting is wrong, never a partly filled result. Writing has one exact form, compared byte for
 * byte.
 */
#include "host/settings_json.hpp"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// An empty expected value means that the text must be refused. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct ReadCase {
    const char* name;
    std::string text;
    std::optional<Settings> expected;
};

const Settings kDefaults{};

// The hotkey may be missing or null, but both booleans are required. A repeated setting is
// refused, while repeated unknown or nested keys are ignored. The array form goes by position,
// hotkey, launchAtLogin, startHidden, and needs exactly three entries. The row with a NUL uses a
// string literal with the s suffix; as a plain literal its text would end at the NUL and look
// valid.
std::vector<ReadCase> read_cases() {
    using namespace std::string_literals;
    return {
        {"ObjectWithAllKeys", R"({"hotkey":"Ctrl+K","launchAtLogin":true,"startHidden":false})",
         Settings{"Ctrl+K", true, false}},
        {"NullHotkey", R"({"hotkey":null,"launchAtLogin":false,"startHidden":false})",
         Settings{std::nullopt, false, false}},
        {"MissingHotkeyIsNone", R"({"launchAtLogin":true,"startHidden":true})",
         Settings{std::nullopt, true, true}},
        {"KeysInAnyOrderWithWhiteSpace",
         " \t\r\n{ \"startHidden\" : false ,\n\"launchAtLogin\":true}\n\r\t ",
         Settings{std::nullopt, true, false}},
        {"UnknownKeysIgnoredEvenTwice",
         R"({"x":1,"x":[{"hotkey":1}],"launchAtLogin":false,"startHidden":true,"hotkeys":5})",
         Settings{std::nullopt, false, true}},
        {"NestedDuplicatesAreNotSettings",
         R"({"x":{"hotkey":1,"hotkey":2},"launchAtLogin":true,"startHidden":true})",
         Settings{std::nullopt, true, true}},
        {"EscapedAndUnicodeHotkey", R"({"hotkey":"A\u002bB\"é","launchAtLogin":false,"startHidden":true})",
         Settings{"A+B\"é", false, true}},
        {"ArrayForm", R"(["PrintScreen",true,false])", Settings{"PrintScreen", true, false}},
        {"ArrayFormNullHotkey", R"([null,false,false])", Settings{std::nullopt, false, false}},

        {"MissingStartHidden", R"({"hotkey":"F1","launchAtLogin":true})", std::nullopt},
        {"MissingLaunchAtLogin", R"({"hotkey":"F1","startHidden":true})", std::nullopt},
        {"StringWhereBooleanBelongs",
         R"({"hotkey":"F1","launchAtLogin":"true","startHidden":true})", std::nullopt},
        {"NumberAsHotkey", R"({"hotkey":5,"launchAtLogin":true,"startHidden":true})", std::nullopt},
        {"DuplicateHotkey",
         R"({"hotkey":"F1","hotkey":"F2","launchAtLogin":true,"startHidden":true})", std::nullopt},
        {"DuplicateBoolean",
         R"({"launchAtLogin":true,"startHidden":true,"startHidden":true})", std::nullopt},
        {"ByteOrderMark", "\xEF\xBB\xBF{\"launchAtLogin\":true,\"startHidden\":true}", std::nullopt},
        {"TrailingGarbage", R"({"launchAtLogin":true,"startHidden":true}x)", std::nullopt},
        {"SecondValue", R"({"launchAtLogin":true,"startHidden":true} {})", std::nullopt},
        {"InvalidUtf8InString",
         "{\"hotkey\":\"\xC3\x28\",\"launchAtLogin\":true,\"startHidden\":true}", std::nullopt},
        {"LoneSurrogateEscape",
         R"({"hotkey":"\ud800","launchAtLogin":true,"startHidden":true})", std::nullopt},
        {"NulAfterValue", "{\"launchAtLogin\":true,\"startHidden\":true}\0garbage"s, std::nullopt},
        {"ArrayTooShort", R"(["F1",true])", std::nullopt},
        {"ArrayTooLong", R"(["F1",true,false,1])", std::nullopt},
        {"ArrayWrongOrder", R"([true,"F1",false])", std::nullopt},
        {"OtherJsonType", R"("settings")", std::nullopt},
        {"Empty", "", std::nullopt},
        {"NotJson", "hotkey=F1", std::nullopt},
        {"Comment", "{/*x*/\"launchAtLogin\":true,\"startHidden\":true}", std::nullopt},
    };
}

// GoogleTest finds this through the argument's namespace and shows the row's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class SettingsReading : public ::testing::TestWithParam<ReadCase> {};

// Compares optionals, so a refused text matches only an empty expectation and not default
// settings.
TEST_P(SettingsReading, GivesTheValuesOrNothing) {
    EXPECT_EQ(parse_settings(GetParam().text), GetParam().expected);
}

// The last argument names each test after its row, as in
// Settings/SettingsReading.GivesTheValuesOrNothing/NullHotkey, instead of by its index.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsReading, ::testing::ValuesIn(read_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The hotkey as a view: gcc 12 warns falsely (-Wmaybe-uninitialized) when a
// table of cases holds an std::optional<std::string>.
struct WriteCase {
    const char* name;
    // Does not own its characters, so the rows point at string literals, which live as long as the
    // program.
    std::optional<std::string_view> hotkey;
    bool launch_at_login;
    bool start_hidden;
    std::string expected;

    // Copies the view into an owned string. An absent hotkey stays absent and is not turned into
    // an empty one.
    Settings settings() const {
        return {hotkey ? std::optional<std::string>(*hotkey) : std::nullopt, launch_at_login,
                start_hidden};
    }
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class SettingsWriting : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SettingsWriting, WritesExactBytes) {
    EXPECT_EQ(format_settings(GetParam().settings()), GetParam().expected);
}

// Quotes, backslashes and control characters below 0x20 are escaped, with the short form where
// JSON has one; the slash, 0x7f and é go out as they are. The views carry explicit lengths: 14
// counts é as two UTF-8 bytes, and 3 keeps the NUL and the b, which a view built from the bare
// literal would lose.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsWriting,
    ::testing::Values(
        WriteCase{"FirstRunLaunchOn", std::nullopt, true, true,
                  "{\n  \"hotkey\": null,\n  \"launchAtLogin\": true,\n  \"startHidden\": true\n}"},
        WriteCase{"Hotkey", "CommandOrControl+Shift+P", false, false,
                  "{\n  \"hotkey\": \"CommandOrControl+Shift+P\",\n  \"launchAtLogin\": false,\n"
                  "  \"startHidden\": false\n}"},
        WriteCase{"Escapes",
                  std::string_view("\"\\/\b\f\n\r\t\x01\x1f\x7f é", 14), false, true,
                  "{\n  \"hotkey\": \"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é\",\n"
                  "  \"launchAtLogin\": false,\n  \"startHidden\": true\n}"},
        WriteCase{"NulCharacter", std::string_view("a\0b", 3), false, true,
                  "{\n  \"hotkey\": \"a\\u0000b\",\n  \"launchAtLogin\": false,\n"
                  "  \"startHidden\": true\n}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers what the exact texts above do not: the default values, and an empty hotkey, which must
// come back as an empty string and not as none.
TEST(SettingsWriting, WhatIsWrittenReadsBackTheSame) {
    for (const Settings& settings :
         {Settings{}, Settings{"Ctrl+\"\\\n\x02é", true, false}, Settings{"", false, false}}) {
        EXPECT_EQ(parse_settings(format_settings(settings)), settings);
    }
}

}  // namespace
}  // namespace quorvelle

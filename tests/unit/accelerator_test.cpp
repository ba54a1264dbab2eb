/*
 * Turns accelerator text such as "Ctrl+A" into a Shortcut, a set of modifier bits plus a key name,
 * and checks the result. A table of texts and expected results feeds one parameterised test, where
 * std::nullopt marks text that must be rejected. Two more tests walk through key_names() and
 * through the letters and digits, which spares the table a row for each plain key.
 */
#include "host/accelerator.hpp"

#include <set>

#include <gtest/gtest.h>

#include "host/key_names.hpp"

namespace quorvelle {
namespace {

struct AcceleratorCase {
    std::string text;
    std::optional<Shortcut> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AcceleratorCase. A failing row is then reported by its quoted text.
void PrintTo(const AcceleratorCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

constexpr std::uint8_t kCtrl = kModControl;
constexpr std::uint8_t kCtrlShift = kModControl | kModShift;

class AcceleratorGrammar : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(AcceleratorGrammar, DenotesTheExpectedShortcut) {
    // Comparing optionals covers both outcomes: accepted text must match in modifiers and key, and
    // rejected text must give an empty optional.
    EXPECT_EQ(parse_accelerator(GetParam().text), GetParam().expected);
}

// Modifiers combine as bits, so "Control+Ctrl+7" sets Control once, and they may follow the key,
// as in "A+Ctrl". An empty token counts as a key token: in "+A" the later "A" wins, while "Ctrl+"
// and "A++" end on an empty one and fail.
INSTANTIATE_TEST_SUITE_P(
    Accelerator, AcceleratorGrammar,
    ::testing::Values(
        AcceleratorCase{"PrintScreen", Shortcut{0, "PrintScreen"}},
        AcceleratorCase{"CommandOrControl+Shift+P", Shortcut{kCtrlShift, "KeyP"}},
        AcceleratorCase{"CmdOrCtrl+Shift+p", Shortcut{kCtrlShift, "KeyP"}},
        AcceleratorCase{"Control+Ctrl+7", Shortcut{kCtrl, "Digit7"}},
        AcceleratorCase{"Alt+Option+Shift+F35", Shortcut{kModAlt | kModShift, "F35"}},
        // Lower-case modifiers are key tokens naming no key; the last key token decides.
        AcceleratorCase{"ctrl+shift+a", Shortcut{0, "KeyA"}},
        AcceleratorCase{"Ctrl+A+B", Shortcut{kCtrl, "KeyB"}},
        AcceleratorCase{"A+Ctrl", Shortcut{kCtrl, "KeyA"}},
        AcceleratorCase{"Ctrl+A+nokey", std::nullopt},
        AcceleratorCase{"Ctrl+Shift", std::nullopt},
        AcceleratorCase{"Ctrl+", std::nullopt},
        AcceleratorCase{"+A", Shortcut{0, "KeyA"}},
        AcceleratorCase{"A++", std::nullopt},
        AcceleratorCase{"", std::nullopt},
        AcceleratorCase{"Ctrl+Up", Shortcut{kCtrl, "ArrowUp"}},
        AcceleratorCase{"Ctrl+ArrowUp", Shortcut{kCtrl, "ArrowUp"}},
        AcceleratorCase{"Left", Shortcut{0, "ArrowLeft"}},
        AcceleratorCase{"Ctrl+UP", std::nullopt},
        AcceleratorCase{"Ctrl+keya", std::nullopt},
        AcceleratorCase{"Ctrl+ KeyA", std::nullopt},
        AcceleratorCase{"Ctrl+-", std::nullopt},
        AcceleratorCase{"Ctrl+é", std::nullopt},
        AcceleratorCase{"Meta+K", Shortcut{kModSuper, "KeyK"}},
        AcceleratorCase{"Cmd+K", Shortcut{kModSuper, "KeyK"}},
        AcceleratorCase{"Command+K", Shortcut{kModSuper, "KeyK"}},
        AcceleratorCase{"Super+K", Shortcut{kModSuper, "KeyK"}},
        AcceleratorCase{"Super", std::nullopt},
        AcceleratorCase{"F36", std::nullopt},
        AcceleratorCase{"F0", std::nullopt},
        AcceleratorCase{"VolumeUp", Shortcut{0, "AudioVolumeUp"}},
        AcceleratorCase{"Shift+VolumeDown", Shortcut{kModShift, "AudioVolumeDown"}},
        AcceleratorCase{"VolumeMute", Shortcut{0, "AudioVolumeMute"}},
        AcceleratorCase{"Alt+MetaLeft", Shortcut{kModAlt, "MetaLeft"}}));

TEST(AcceleratorKeyNames, EveryOneOfThe215NamesIsAKeyOnItsOwn) {
    const auto names = key_names();
    // The set drops duplicates, so 215 is the number of distinct names.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 215u);
    for (const std::string_view name : names) {
        if (name == "Super") continue;  // always the modifier
        // The name must come back unchanged beside a modifier.
        EXPECT_EQ(parse_accelerator(std::string("Ctrl+") + std::string(name)),
                  (Shortcut{kCtrl, std::string(name)}))
            << name;
    }
}

TEST(AcceleratorKeyNames, LettersAndDigitsInEitherSpelling) {
    for (char c = 'a'; c <= 'z'; ++c) {
        // For 'c' the sum is 99 - 97 + 65 = 67, 'C', so both "c" and "C" must give "KeyC". The
        // cast turns the int back into a character that can be appended.
        const std::string key = std::string("Key") + static_cast<char>(c - 'a' + 'A');
        EXPECT_EQ(parse_accelerator(std::string(1, c)), (Shortcut{0, key}));
        EXPECT_EQ(parse_accelerator(std::string(1, static_cast<char>(c - 'a' + 'A'))),
                  (Shortcut{0, key}));
    }
    for (char c = '0'; c <= '9'; ++c) {
        EXPECT_EQ(parse_accelerator(std::string(1, c)), (Shortcut{0, std::string("Digit") + c}));
    }
}

}  // namespace
}  // namespace quorvelle

/*
 * Turns an accelerator string into a set of modifier bits and one key name. The parser splits at
 * each plus sign and tries every token as a modifier first; only what the table does not know is
 * looked up as a key.
 */
#include "host/accelerator.hpp"

#include <array>
#include <string>

#include "host/key_names.hpp"

namespace quorvelle {
namespace {

struct ModifierToken {
    std::string_view token;
    Modifier modifier;
};

// Several spellings share one modifier, and CmdOrCtrl always means Control here. The comparison is
// case-sensitive, so "ctrl" is not a modifier and is tried as a key name.
constexpr std::array<ModifierToken, 11> kModifierTokens{{
    {"Alt", kModAlt},
    {"Option", kModAlt},
    {"Ctrl", kModControl},
    {"Control", kModControl},
    {"CmdOrCtrl", kModControl},
    {"CommandOrControl", kModControl},
    {"Shift", kModShift},
    {"Cmd", kModSuper},
    {"Command", kModSuper},
    {"Meta", kModSuper},
    {"Super", kModSuper},
}};

std::optional<Modifier> modifier_of(std::string_view token) {
    for (const ModifierToken& entry : kModifierTokens) {
        if (entry.token == token) return entry.modifier;
    }
    return std::nullopt;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The key a key token names: one letter gives KeyX, one digit DigitN, any other
// single character nothing; Up/Down/Left/Right are the arrow keys.
std::optional<std::string_view> key_of(std::string_view token) {
    if (token.size() == 1) {
        const char c = token[0];
        if (is_ascii_letter(c)) {
            // Letters are folded to upper case, so "p" and "P" both look up "KeyP".
            const char upper = (c >= 'a') ? static_cast<char>(c - 'a' + 'A') : c;
            return canonical_key_name(std::string("Key") + upper);
        }
        if (is_ascii_digit(c)) return canonical_key_name(std::string("Digit") + c);
        return std::nullopt;
    }
    if (token == "Up" || token == "Down" || token == "Left" || token == "Right") {
        return canonical_key_name(std::string("Arrow").append(token));
    }
    return canonical_key_name(token);
}

}  // namespace

std::optional<Shortcut> parse_accelerator(std::string_view accelerator) {
    std::uint8_t modifiers = 0;
    std::optional<std::string_view> key;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = accelerator.find('+', start);
        const std::string_view token =
            accelerator.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                    : end - start);
        if (const auto modifier = modifier_of(token)) {
            // Bits are merged, so the order of modifiers does not matter and a repeat such as
            // "Ctrl+Control" changes nothing.
            modifiers |= *modifier;
        } else {
            // Overwrites any earlier key, even with nothing: "A+" ends in an empty token, which
            // clears the key found for "A".
            key = key_of(token);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Modifiers alone, as in "Ctrl+Shift", make no shortcut.
    if (!key) return std::nullopt;
    return Shortcut{modifiers, std::string(*key)};
}

}  // namespace quorvelle

/*
 * Turns a shortcut into trigger text. portal_trigger translates the key first and gives nothing if
 * that fails, then puts the modifier prefixes in front. key_name tries the letter, digit and
 * function-key patterns and finally a table of fixed names.
 */
#include "platform/linux/portal_shortcut_trigger.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace quorvelle::linux_host {
namespace {

// Key names (W3C "code" values) whose XKB name is not derived from the name itself.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kNamedKeys{{
    {"PrintScreen", "Print"},   {"Escape", "Escape"},     {"Enter", "Return"},      {"Tab", "Tab"},
    {"Space", "space"},         {"Backspace", "BackSpace"}, {"Insert", "Insert"},   {"Delete", "Delete"},
    {"Home", "Home"},           {"End", "End"},           {"PageUp", "Page_Up"},    {"PageDown", "Page_Down"},
    {"ArrowUp", "Up"},          {"ArrowDown", "Down"},    {"ArrowLeft", "Left"},    {"ArrowRight", "Right"},
    {"Pause", "Pause"},         {"ScrollLock", "Scroll_Lock"}, {"Minus", "minus"},  {"Equal", "equal"},
    {"Comma", "comma"},         {"Period", "period"},     {"Slash", "slash"},       {"Semicolon", "semicolon"},
    {"BracketLeft", "bracketleft"}, {"BracketRight", "bracketright"},
}};

std::optional<std::string> key_name(std::string_view code) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        // The letter is written in lower case, so KeyQ becomes q; Shift travels as a modifier
        // instead.
        return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
    }
    if (code.size() == 6 && code.starts_with("Digit") && is_digit(code[5])) return std::string(1, code[5]);
    // Takes F plus one or two digits without a leading zero, so F0 and F05 fall through. stoi then
    // sees at most 99 and cannot throw; F25 passes this test, exceeds the limit below and finds no
    // table entry either.
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && is_digit(code[1]) && code[1] != '0' &&
        (code.size() == 2 || is_digit(code[2]))) {
        const int number = std::stoi(std::string(code.substr(1)));
        if (number <= 24) return std::string(code);  // F1 .. F24
    }
    for (const auto& [name, xkb] : kNamedKeys) {
        if (name == code) return std::string(xkb);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> portal_trigger(const Shortcut& shortcut) {
    auto key = key_name(shortcut.key);
    if (!key) return std::nullopt;
    std::string trigger;
    // The order is fixed and each prefix brings its own plus sign: Alt and Super with ArrowUp give
    // ALT+LOGO+Up, and no modifiers leave the bare key name.
    if (shortcut.modifiers & kModControl) trigger += "CTRL+";
    if (shortcut.modifiers & kModAlt) trigger += "ALT+";
    if (shortcut.modifiers & kModShift) trigger += "SHIFT+";
    if (shortcut.modifiers & kModSuper) trigger += "LOGO+";
    return trigger + *key;
}

}  // namespace quorvelle::linux_host

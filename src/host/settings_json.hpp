// The text form of settings.json: a strict reader and a byte-exact writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/settings.hpp"

namespace quorvelle {

// Reads the file's text. Accepts an object (launchAtLogin and startHidden
// required booleans, hotkey string/null/absent, other keys ignored, none of
// the three keys twice) or an array [hotkey, launchAtLogin, startHidden].
// Nothing for anything else: other JSON, a byte-order mark, text after the
// value, invalid UTF-8.
std::optional<Settings> parse_settings(std::string_view text);

// The file's text: the three keys in order, two-space indent, no final newline.
std::string format_settings(const Settings& settings);

}  // namespace quorvelle

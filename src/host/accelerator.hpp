// Accelerator strings: "+"-separated tokens such as "CommandOrControl+Shift+P".
#pragma once

#include <optional>
#include <string_view>

#include "platform/services.hpp"

namespace quorvelle {

// The shortcut the accelerator denotes, or nothing. Modifier tokens are matched
// exactly; among the other tokens the last one decides the key, and a token
// that names no key (an empty one included) leaves the accelerator without a key.
std::optional<Shortcut> parse_accelerator(std::string_view accelerator);

}  // namespace quorvelle

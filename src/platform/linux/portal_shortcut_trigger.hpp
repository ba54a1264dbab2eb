// A shortcut written as a desktop's preferred trigger for the GlobalShortcuts
// portal: modifiers CTRL, ALT, SHIFT, LOGO and an XKB key name, joined by "+"
// ("CTRL+SHIFT+a", "Print"), as the freedesktop shortcuts format has them.
#pragma once

#include <optional>
#include <string>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

// Nothing for a key without a well-known XKB name: the desktop then lets the
// user pick the keys.
std::optional<std::string> portal_trigger(const Shortcut& shortcut);

}  // namespace quorvelle::linux_host

// The key names an accelerator may use.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quorvelle {

// The canonical name of a key name or alias (VolumeUp gives AudioVolumeUp);
// nothing for a name that is not a key. Case-sensitive.
std::optional<std::string_view> canonical_key_name(std::string_view name);

// Every canonical key name.
std::span<const std::string_view> key_names();

}  // namespace quorvelle

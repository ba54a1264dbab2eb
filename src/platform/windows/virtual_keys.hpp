// The Windows virtual-key code of a physical key named by its W3C UI Events code
// (KeyA, Digit7, PrintScreen, ...), for the keys RegisterHotKey can take.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvelle::windows_host {

// Nothing for a key that has no virtual key (Fn, Unidentified, F25 and above, ...).
std::optional<std::uint32_t> virtual_key_for(std::string_view code);

}  // namespace quorvelle::windows_host

// PNG data URLs as the overlay page sends them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle {

// The error for a data URL the program cannot use, also for one whose image is
// too large to be a capture.
inline constexpr std::string_view kInvalidDataUrl = "data URL inválida";

// The bytes encoded after the first ","; what comes before it is not looked at.
// Fails with "data URL inválida" when there is no ",", or with the Base64
// decoder's description.
Result<std::vector<std::uint8_t>> read_data_url(std::string_view data_url);

}  // namespace quorvelle

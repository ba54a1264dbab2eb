// Strict canonical Base64 (standard alphabet, "=" fill required).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/services.hpp"

namespace quorvelle {

// Decodes text that is exactly the canonical encoding of some bytes: alphabet
// characters only (no white space), a length that is a multiple of four, the
// "=" fill only where the last group needs it, and zero in the unused low bits
// of the last data character. Anything else fails with a description.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace quorvelle

// The pages, their assets and the web fonts, embedded in the program at build time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvelle {

// The bytes of the embedded file served at quorvelle://app/<path>, for example
// "main/index.html" or "assets/icon-32.png"; nothing when there is no such file.
std::optional<std::span<const std::uint8_t>> find_ui_file(std::string_view path);

}  // namespace quorvelle

// Overlay windows are labelled "overlay-" followed by their index in decimal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvelle {

inline constexpr std::string_view kOverlayLabelPrefix = "overlay-";

std::string overlay_label(std::size_t index);

// The index named by an overlay label; nothing for any other label.
std::optional<std::size_t> overlay_index(std::string_view label);

}  // namespace quorvelle

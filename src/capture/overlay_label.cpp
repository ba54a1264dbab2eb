/*
 * Converts between an overlay's index and its window label, in both directions.
 */
#include "capture/overlay_label.hpp"

#include <charconv>

namespace quorvelle {

std::string overlay_label(std::size_t index) {
    return std::string(kOverlayLabelPrefix) + std::to_string(index);
}

std::optional<std::size_t> overlay_index(std::string_view label) {
    if (!label.starts_with(kOverlayLabelPrefix)) return std::nullopt;
    const std::string_view digits = label.substr(kOverlayLabelPrefix.size());
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Parsing must use up every character: "overlay-2x" stops early, "overlay-" has no digits and
    // an index too large for size_t reports an error, so all three give nothing.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return index;
}

}  // namespace quorvelle

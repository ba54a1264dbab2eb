// Accelerator text as the pages and settings.json hand it over. Whatever
// parses has a normalised form (modifiers in a fixed order, then the key's
// canonical name) that parses to the same shortcut.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/accelerator.hpp"

namespace {

std::string normalised(const quorvelle::Shortcut& shortcut) {
    std::string text;
    if (shortcut.modifiers & quorvelle::kModAlt) text += "Alt+";
    if (shortcut.modifiers & quorvelle::kModControl) text += "Control+";
    if (shortcut.modifiers & quorvelle::kModShift) text += "Shift+";
    if (shortcut.modifiers & quorvelle::kModSuper) text += "Super+";
    return text + shortcut.key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto shortcut = quorvelle::parse_accelerator(text);
    if (!shortcut) return 0;
    if (shortcut->key.empty()) std::abort();
    const auto again = quorvelle::parse_accelerator(normalised(*shortcut));
    if (!again || *again != *shortcut) std::abort();
    return 0;
}

/*
 * Finds an embedded file by binary search, which relies on the table being sorted by path; the
 * result views the table's bytes without copying.
 */
#include "pages/ui_files.hpp"

#include <algorithm>

#include "pages/ui_files_table.hpp"

namespace quorvelle {

std::optional<std::span<const std::uint8_t>> find_ui_file(std::string_view path) {
    const auto entries = ui_file_entries();
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), path,
        [](const UiFileEntry& entry, std::string_view wanted) { return std::string_view(entry.path) < wanted; });
    // For a missing path the search stops at the next greater entry or the end.
    if (found == entries.end() || std::string_view(found->path) != path) return std::nullopt;
    return std::span<const std::uint8_t>(found->begin, found->end);
}

}  // namespace quorvelle

// The table of embedded ui files that the build generates (embed_ui.cmake).
#pragma once

#include <cstdint>
#include <span>

namespace quorvelle {

struct UiFileEntry {
    const char* path;  // served path under quorvelle://app/, e.g. "main/index.html"
    const std::uint8_t* begin;
    const std::uint8_t* end;
};

// Every embedded file, sorted by path.
std::span<const UiFileEntry> ui_file_entries();

}  // namespace quorvelle

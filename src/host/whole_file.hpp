// Reading and replacing a file's whole contents.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvelle {

// The contents of the regular file at path (links followed), when it holds at
// most max_bytes. Nothing for anything else: no such file, a folder, a device
// or pipe (which could block or never end), a larger file, a read error.
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::size_t max_bytes);

// Replaces the file's contents so that a failure never destroys what was there:
// the text goes to a new temporary file in the same folder, is flushed to disk,
// then renamed over the file. A link is kept and its target replaced; an
// existing file keeps its permissions. A file that is marked read-only, or that
// this user cannot write, or that is not a regular file, is left as it is.
// False when anything failed; the file is then exactly as before.
bool replace_file_contents(const std::filesystem::path& path, std::string_view contents);

}  // namespace quorvelle

// Writing a file's whole contents at once.
#pragma once

#include <filesystem>
#include <string_view>

namespace quorvelle {

// Creates or truncates the file and writes the contents; false when any step failed.
bool write_whole_file(const std::filesystem::path& path, std::string_view contents);

}  // namespace quorvelle

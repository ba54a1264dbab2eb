// The text of the program's autostart desktop entry.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/product.hpp"

namespace quorvelle::linux_host {

inline constexpr std::string_view kAutostartEntryFileName = kDesktopEntryFileName;

// One argument of an Exec key, quoted when it holds a reserved character, with
// "%" written as "%%". Not yet escaped as a string value.
std::string quote_exec_argument(std::string_view argument);

// The whole entry: an application "Quorvelle Print" run at login as
// `executable arguments...`.
std::string autostart_entry_text(const std::filesystem::path& executable,
                                 const std::vector<std::string>& arguments);

}  // namespace quorvelle::linux_host

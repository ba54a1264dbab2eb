// Where the program finds its pages' web-process extension: the folder the
// installation puts it in, reached from the running executable, or the build
// tree's folder beside the executable.
#pragma once

#include <filesystem>
#include <optional>

namespace quorvelle::linux_host {

// The first existing folder of: `executable`'s folder joined with
// `installed_relative` (the install layout, e.g. "../lib/quorvelle-print/page-extensions"),
// then `executable`'s folder joined with "page-extensions" (the build tree).
// Nothing when neither exists.
std::optional<std::filesystem::path> find_page_extensions_dir(const std::filesystem::path& executable,
                                                              const std::filesystem::path& installed_relative);

// The same for this program's install layout, as the build configured it.
std::optional<std::filesystem::path> find_page_extensions_dir(const std::filesystem::path& executable);

}  // namespace quorvelle::linux_host

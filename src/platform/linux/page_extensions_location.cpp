/*
 * Tests the installed folder, then the build tree's, and returns the first that is a directory;
 * the shorter form only supplies the relative path fixed at build time.
 */
#include "platform/linux/page_extensions_location.hpp"

#include <system_error>

namespace quorvelle::linux_host {

std::optional<std::filesystem::path> find_page_extensions_dir(const std::filesystem::path& executable,
                                                              const std::filesystem::path& installed_relative) {
    const std::filesystem::path folder = executable.parent_path();
    for (const std::filesystem::path& candidate : {folder / installed_relative, folder / "page-extensions"}) {
        // With an error_code a missing or unreadable candidate does not throw, it just counts as
        // absent. A hit such as /usr/bin/../lib/x is returned as /usr/lib/x.
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) return candidate.lexically_normal();
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find_page_extensions_dir(const std::filesystem::path& executable) {
    return find_page_extensions_dir(executable, QUORVELLE_INSTALLED_PAGE_EXTENSIONS_RELATIVE);
}

}  // namespace quorvelle::linux_host

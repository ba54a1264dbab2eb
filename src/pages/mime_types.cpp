/*
 * Finds a media type by taking what follows the last dot of the file name, lower-casing it and
 * scanning a small table for an exact match.
 */
#include "pages/mime_types.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace quorvelle {

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"},
        {"woff", "font/woff"},
        {"txt", "text/plain; charset=utf-8"},
    };
    const auto name_start = path.find_last_of('/');
    // Folders are cut off first so that a dot in one does not count: "v1.2/readme" has no
    // extension and gets the fallback type.
    const auto name = name_start == std::string_view::npos ? path : path.substr(name_start + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    // A name ending in a dot gives an empty extension, which matches no entry.
    std::string extension(name.substr(dot + 1));
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : kTypes)
        if (extension == known) return type;
    return "application/octet-stream";
}

}  // namespace quorvelle

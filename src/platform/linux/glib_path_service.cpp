/*
 * Asks GLib for the user's folders and turns a null or empty answer into nullopt.
 */
#include "platform/linux/glib_path_service.hpp"

#include <glib.h>

namespace quorvelle::linux_host {

std::optional<std::filesystem::path> GLibPathService::user_config_dir() {
    const char* dir = g_get_user_config_dir();
    if (dir == nullptr || *dir == '\0') return std::nullopt;
    return std::filesystem::path(dir);
}

std::optional<std::filesystem::path> GLibPathService::pictures_dir() {
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (dir == nullptr || *dir == '\0') return std::nullopt;
    // The path copies the string, which stays GLib's own and must not be freed here.
    return std::filesystem::path(dir);
}

}  // namespace quorvelle::linux_host

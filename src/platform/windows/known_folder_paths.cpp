/*
 * Asks the shell for the user's folders and gives back nothing when a lookup fails.
 */
#include "platform/windows/known_folder_paths.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace quorvelle::windows_host {
namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID folder) {
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::filesystem::path> found;
    if (SUCCEEDED(result) && path != nullptr) found = std::filesystem::path(path);
    // The shell's buffer must be freed even when the call failed. By now the path has been copied
    // into found, and CoTaskMemFree ignores null.
    CoTaskMemFree(path);
    return found;
}

}  // namespace

std::optional<std::filesystem::path> KnownFolderPaths::user_config_dir() {
    return known_folder(FOLDERID_RoamingAppData);
}

std::optional<std::filesystem::path> KnownFolderPaths::pictures_dir() {
    return known_folder(FOLDERID_Pictures);
}

}  // namespace quorvelle::windows_host

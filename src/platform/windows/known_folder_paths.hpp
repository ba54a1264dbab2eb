// The user's folders from the shell's known-folder API: settings go under the
// roaming application-data folder, saved captures start in Pictures.
#pragma once

#include "platform/services.hpp"

namespace quorvelle::windows_host {

class KnownFolderPaths : public PathService {
public:
    // FOLDERID_RoamingAppData (the program adds its own subfolder).
    std::optional<std::filesystem::path> user_config_dir() override;
    // FOLDERID_Pictures.
    std::optional<std::filesystem::path> pictures_dir() override;
};

}  // namespace quorvelle::windows_host

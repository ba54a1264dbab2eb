// The user's folders as GLib knows them (XDG base directories and user dirs).
#pragma once

#include "platform/services.hpp"

namespace quorvelle::linux_host {

class GLibPathService final : public PathService {
public:
    // $XDG_CONFIG_HOME, else ~/.config.
    std::optional<std::filesystem::path> user_config_dir() override;
    // The Pictures folder of xdg-user-dirs; nothing when the user has none.
    std::optional<std::filesystem::path> pictures_dir() override;
};

}  // namespace quorvelle::linux_host

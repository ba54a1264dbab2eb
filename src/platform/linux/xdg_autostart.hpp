// Launch at login through an XDG autostart entry ("app.quorvelle.print.desktop"
// in the user's autostart folder).
#pragma once

#include "platform/services.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvelle::linux_host {

class XdgAutostartService : public LoginStartService {
public:
    // The entry runs `executable` (made absolute) with `arguments`. It lives in
    // g_get_user_config_dir()/autostart, looked up at every change.
    XdgAutostartService(std::filesystem::path executable, std::vector<std::string> arguments);
    // The same, with the entry kept in `autostart_folder` instead.
    XdgAutostartService(std::filesystem::path executable, std::vector<std::string> arguments,
                        std::filesystem::path autostart_folder);

    // Writes the entry, replacing any older one at once (never half-written),
    // and creates the folder when it is missing.
    Outcome enable() override;
    // Removes the entry; a Failure when there was none or it cannot be removed.
    Outcome disable() override;

private:
    std::filesystem::path entry_path() const;

    std::filesystem::path executable_;
    std::vector<std::string> arguments_;
    std::optional<std::filesystem::path> autostart_folder_;
};

}  // namespace quorvelle::linux_host

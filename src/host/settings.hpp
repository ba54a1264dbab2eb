// The three user settings kept across restarts.
#pragma once

#include <optional>
#include <string>

namespace quorvelle {

struct Settings {
    // The accelerator the user last chose; none until the first successful change.
    std::optional<std::string> hotkey;
    bool launch_at_login = false;
    // When started at login, keep the main window hidden.
    bool start_hidden = true;

    bool operator==(const Settings&) const = default;
};

}  // namespace quorvelle

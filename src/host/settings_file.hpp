// settings.json in the per-user configuration folder.
#pragma once

#include <filesystem>
#include <optional>

#include "host/settings.hpp"
#include "platform/services.hpp"

namespace quorvelle {

// <user config dir>/app.quorvelle.print/settings.json; nothing when the
// configuration folder is unknown.
std::optional<std::filesystem::path> settings_file_path(PathService& paths);

// Where loaded settings came from.
enum class SettingsOrigin {
    // Read from settings.json.
    File,
    // The defaults of a first run: neither settings.json nor its folder exists.
    FirstRun,
    // The defaults, because the file exists but cannot be read (not a regular
    // file, too large, unreadable) or is invalid, or because the settings can
    // be found nowhere: the configuration folder is unknown, or the program's
    // folder exists without its file (an earlier save could not write it).
    // The user's choices are unknown then, so nothing should be brought in line
    // with these defaults.
    Unusable,
};

struct LoadedSettings {
    Settings settings;
    SettingsOrigin origin;
};

// The settings in the file, or the defaults when it is missing, unreadable or invalid.
LoadedSettings load_settings(PathService& paths);

// Replaces the file's content with the settings (see replace_file_contents: the
// file is never left half-written, a link stays a link, a read-only file is left
// as it is). Every failure is silent.
void save_settings(PathService& paths, const Settings& settings);

}  // namespace quorvelle

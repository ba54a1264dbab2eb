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

// The settings in the file, or the defaults when it is missing, unreadable or invalid.
Settings load_settings(PathService& paths);

// Replaces the file's content with the settings, atomically: the text goes to a
// temporary file in the same folder that is then renamed over settings.json, so
// the file is never left half-written. A file the user cannot write is left as
// it is. Every failure is silent.
void save_settings(PathService& paths, const Settings& settings);

}  // namespace quorvelle

/*
 * Finds, loads and saves the settings file. Loading pairs the settings with their origin, so that
 * a caller can tell defaults of a first run from defaults standing in for a file it could not use.
 * Parsing, formatting and the file replacement itself are left to the helpers called here.
 */
#include "host/settings_file.hpp"

#include <string>
#include <system_error>

#include "host/product.hpp"
#include "host/settings_json.hpp"
#include "host/whole_file.hpp"

namespace quorvelle {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.json";
// Far more than three settings take, with room for keys the program ignores.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

// Looks at the entry itself without following a link, so a link whose target is gone still counts
// as present and does not pass for a first run.
bool exists_as_anything(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    // A status that cannot be read counts as present: something is there.
    return !(status.type() == fs::file_type::not_found);
}

}  // namespace

std::optional<fs::path> settings_file_path(PathService& paths) {
    const auto config = paths.user_config_dir();
    if (!config) return std::nullopt;
    return *config / kApplicationId / kFileName;
}

LoadedSettings load_settings(PathService& paths) {
    const auto path = settings_file_path(paths);
    if (!path) return {Settings{}, SettingsOrigin::Unusable};
    if (!exists_as_anything(*path)) {
        // A missing file alone does not prove a first run; the folder must be missing too.
        const bool first_run = !exists_as_anything(path->parent_path());
        return {Settings{}, first_run ? SettingsOrigin::FirstRun : SettingsOrigin::Unusable};
    }
    const auto text = read_regular_file(*path, kMaxFileBytes);
    const auto parsed = text ? parse_settings(*text) : std::nullopt;
    if (!parsed) return {Settings{}, SettingsOrigin::Unusable};
    return {*parsed, SettingsOrigin::File};
}

void save_settings(PathService& paths, const Settings& settings) {
    const auto path = settings_file_path(paths);
    if (!path) return;
    std::error_code ignored;
    // The first save has to create the folder. An error is dropped here because the write below
    // then fails as well.
    fs::create_directories(path->parent_path(), ignored);
    replace_file_contents(*path, format_settings(settings));
}

}  // namespace quorvelle

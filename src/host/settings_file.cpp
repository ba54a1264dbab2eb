#include "host/settings_file.hpp"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "host/product.hpp"
#include "host/settings_json.hpp"
#include "host/whole_file.hpp"

namespace quorvelle {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.json";
constexpr const char* kTemporaryName = "settings.json.tmp";

std::optional<std::string> read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// True when the existing file is not marked read-only and this user may write
// it. (Opening it for appending changes nothing in it.)
bool writable(const fs::path& path, fs::perms permissions) {
    constexpr fs::perms kAnyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((permissions & kAnyWrite) == fs::perms::none) return false;
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    return probe.is_open();
}

}  // namespace

std::optional<fs::path> settings_file_path(PathService& paths) {
    const auto config = paths.user_config_dir();
    if (!config) return std::nullopt;
    return *config / kApplicationId / kFileName;
}

Settings load_settings(PathService& paths) {
    const auto path = settings_file_path(paths);
    if (!path) return {};
    const auto text = read_whole_file(*path);
    if (!text) return {};
    return parse_settings(*text).value_or(Settings{});
}

void save_settings(PathService& paths, const Settings& settings) {
    const auto path = settings_file_path(paths);
    if (!path) return;
    std::error_code ignored;
    fs::create_directories(path->parent_path(), ignored);

    const auto existing = fs::status(*path, ignored);
    const bool replacing = fs::exists(existing);
    if (replacing && !writable(*path, existing.permissions())) return;

    const fs::path temporary = path->parent_path() / kTemporaryName;
    if (!write_whole_file(temporary, format_settings(settings))) {
        fs::remove(temporary, ignored);
        return;
    }
    if (replacing) fs::permissions(temporary, existing.permissions(), ignored);
    std::error_code renamed;
    fs::rename(temporary, *path, renamed);
    if (renamed) fs::remove(temporary, ignored);
}

}  // namespace quorvelle

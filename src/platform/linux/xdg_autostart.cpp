/*
 * Turns login start on and off by writing or deleting one desktop entry file. The path is worked
 * out afresh in each call and the text is rebuilt on each enable, so the object keeps no on/off
 * state of its own. Errors while changing the file come back as a Failure.
 */
#include "platform/linux/xdg_autostart.hpp"

#include "platform/linux/xdg_autostart_entry.hpp"

#include <glib.h>

#include <system_error>

namespace quorvelle::linux_host {

// Made absolute against the current directory now, since the session may start the entry from
// another one.
XdgAutostartService::XdgAutostartService(std::filesystem::path executable, std::vector<std::string> arguments)
    : executable_(std::filesystem::absolute(executable)), arguments_(std::move(arguments)) {}

XdgAutostartService::XdgAutostartService(std::filesystem::path executable, std::vector<std::string> arguments,
                                         std::filesystem::path autostart_folder)
    : XdgAutostartService(std::move(executable), std::move(arguments)) {
    autostart_folder_ = std::move(autostart_folder);
}

std::filesystem::path XdgAutostartService::entry_path() const {
    std::filesystem::path folder =
        autostart_folder_ ? *autostart_folder_ : std::filesystem::path(g_get_user_config_dir()) / "autostart";
    return folder / kAutostartEntryFileName;
}

Outcome XdgAutostartService::enable() {
    const std::filesystem::path path = entry_path();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return Failure{"cannot create the autostart folder " + path.parent_path().string() + ": " + error.message()};
    }
    const std::string text = autostart_entry_text(executable_, arguments_);
    GError* write_error = nullptr;
    // Writes a temporary file beside the entry and renames it over the entry.
    if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &write_error)) {
        // The message is copied into the Failure before g_error_free releases it.
        Failure failure{write_error->message};
        g_error_free(write_error);
        return failure;
    }
    return Outcome::success();
}

Outcome XdgAutostartService::disable() {
    const std::filesystem::path path = entry_path();
    std::error_code error;
    // remove returns false both on an error and when there was no file; only the error code tells
    // them apart. A second disable in a row is therefore a Failure.
    if (std::filesystem::remove(path, error)) return Outcome::success();
    if (error) return Failure{"cannot remove the autostart entry " + path.string() + ": " + error.message()};
    return Failure{"there is no autostart entry at " + path.string()};
}

}  // namespace quorvelle::linux_host

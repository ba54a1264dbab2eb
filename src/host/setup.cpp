#include "host/setup.hpp"

#include <algorithm>

#include "host/launch_at_login.hpp"
#include "host/settings_file.hpp"
#include "host/tray_menu.hpp"

namespace quorvelle {
namespace {

bool started_at_login(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), "--autostart") != arguments.end();
}

std::size_t monitors_to_prepare(ScreenService& screen) {
    const auto count = screen.count_monitors();
    if (!count.ok() || count.value() == 0) return 1;
    return count.value();
}

}  // namespace

Outcome run_setup(Application& app, const std::vector<std::string>& arguments) {
    Services& services = app.services;
    const LoadedSettings loaded = load_settings(services.paths);
    const Settings& settings = loaded.settings;
    const bool show_window = started_at_login(arguments) ? !settings.start_hidden : true;
    app.settings.replace(settings);
    app.hotkeys.register_at_startup(settings.hotkey);
    // Defaults that stand in for settings that could not be read say nothing
    // about the user's choice: the login entry stays as the user left it.
    if (loaded.origin != SettingsOrigin::Unusable) {
        apply_launch_at_login(services.login_start, settings.launch_at_login);
    }
    if (Outcome tray = services.tray.create(make_tray_icon(app)); !tray.ok()) return tray;
    app.capture.ensure_overlays(monitors_to_prepare(services.screen));
    if (show_window) app.show_main_window();
    return Outcome::success();
}

}  // namespace quorvelle

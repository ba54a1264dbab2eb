#include "host/setup.hpp"

#include "host/command_line.hpp"
#include "host/launch_at_login.hpp"
#include "host/settings_file.hpp"
#include "host/tray_menu.hpp"

namespace quorvelle {
namespace {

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
    // A start that asks for a capture shows the capture instead of the window.
    const bool capture = has_argument(arguments, kCaptureArgument);
    const bool at_login = has_argument(arguments, kAutostartArgument);
    const bool show_window = !capture && (at_login ? !settings.start_hidden : true);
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
    if (capture) app.start_capture();
    return Outcome::success();
}

}  // namespace quorvelle

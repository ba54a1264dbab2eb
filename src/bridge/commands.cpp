/*
 * Maps a command name sent by a page to the handler that does the work and shapes the reply.
 * dispatch_command finds the name, parses the body and passes the handler its arguments together
 * with the calling window. Handlers read all their arguments before they touch the application, so
 * a command refused for its arguments has changed nothing. Handlers with no result to give answer
 * with JSON null.
 */
#include "bridge/commands.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "bridge/command_arguments.hpp"
#include "bridge/image_export.hpp"
#include "host/launch_at_login.hpp"

namespace quorvelle {
namespace {

using Arguments = CommandArguments;
using Body = Reply (*)(Application&, const Arguments&, std::string_view window);

const Reply kNull = Reply::json("null");

// Compact JSON on one line, keys in the order they were added. Invalid UTF-8 is replaced; the
// default error handler would throw instead.
std::string json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply argument_error(const Failure& failure) { return Reply::error(failure.description); }

// The platform text becomes a JSON value first, so it goes out quoted and escaped.
Reply get_platform(Application& app, const Arguments&, std::string_view) {
    return Reply::json(json_text(app.services.platform));
}

Reply start_capture(Application& app, const Arguments&, std::string_view) {
    app.start_capture();
    return kNull;
}

Reply get_hotkey(Application& app, const Arguments&, std::string_view) {
    return Reply::json(json_text(app.hotkeys.in_force()));
}

Reply minimize_window(Application& app, const Arguments&, std::string_view window) {
    app.services.windows.minimize(window);
    return kNull;
}

Reply hide_window(Application& app, const Arguments&, std::string_view window) {
    app.services.windows.hide(window);
    return kNull;
}

Reply get_settings(Application& app, const Arguments&, std::string_view) {
    // The stored-settings lock first, then the accelerator lock.
    return Reply::json(app.settings.read_locked([&app](const Settings& settings) {
        nlohmann::ordered_json reply;
        reply["hotkey"] = app.hotkeys.in_force();
        reply["launchAtLogin"] = settings.launch_at_login;
        reply["startHidden"] = settings.start_hidden;
        return json_text(reply);
    }));
}

Reply set_hotkey(Application& app, const Arguments& arguments, std::string_view) {
    const auto accelerator = arguments.text("accelerator");
    if (!accelerator.ok()) return argument_error(accelerator.failure());
    // The outcome travels in "ok" and "hotkey" of a normal JSON reply; an error reply is left for
    // a missing or mistyped argument. The string is a copy, independent of the request's
    // arguments.
    const HotkeyChange change = app.hotkeys.set(std::string(accelerator.value()));
    nlohmann::ordered_json reply;
    reply["ok"] = change.ok;
    reply["hotkey"] = change.hotkey;
    return Reply::json(json_text(reply));
}

Reply set_launch(Application& app, const Arguments& arguments, std::string_view) {
    const auto launch_at_login = arguments.boolean("launchAtLogin");
    if (!launch_at_login.ok()) return argument_error(launch_at_login.failure());
    // Checked before the first value is used: a request with a good "launchAtLogin" but no
    // "startHidden" stores nothing and leaves the login start as it was.
    const auto start_hidden = arguments.boolean("startHidden");
    if (!start_hidden.ok()) return argument_error(start_hidden.failure());
    app.settings.set_launch(launch_at_login.value(), start_hidden.value());
    apply_launch_at_login(app.services.login_start, launch_at_login.value());
    return kNull;
}

Reply pause_hotkey(Application& app, const Arguments&, std::string_view) {
    app.hotkeys.pause();
    return kNull;
}

Reply resume_hotkey(Application& app, const Arguments&, std::string_view) {
    app.hotkeys.resume();
    return kNull;
}

// The page is known by the window that called, not by an argument, so it announces itself and no
// other.
Reply overlay_ready(Application& app, const Arguments&, std::string_view window) {
    app.capture.overlay_ready(window);
    return kNull;
}

Reply overlay_painted(Application& app, const Arguments&, std::string_view window) {
    app.capture.overlay_painted(window);
    return kNull;
}

Reply get_capture(Application& app, const Arguments& arguments, std::string_view) {
    const auto index = arguments.index("index");
    if (!index.ok()) return argument_error(index.failure());
    // An index past the stored captures, or one asked for after the cycle ended, is not an error:
    // capture_bytes gives an empty vector, so the reply is zero bytes long.
    return Reply::raw(app.capture.capture_bytes(index.value()));
}

Reply copy_image_command(Application& app, const Arguments& arguments, std::string_view) {
    const auto data_url = arguments.text("dataUrl");
    if (!data_url.ok()) return argument_error(data_url.failure());
    return copy_image(app, data_url.value());
}

Reply save_image_command(Application& app, const Arguments& arguments, std::string_view) {
    const auto data_url = arguments.text("dataUrl");
    if (!data_url.ok()) return argument_error(data_url.failure());
    return save_image(app, data_url.value());
}

Reply cancel_capture(Application& app, const Arguments&, std::string_view) {
    // Ends whichever cycle is open. With none open it still hides and resets the overlays.
    app.capture.end();
    return kNull;
}

// The one command whose body is not JSON arguments but the image's bytes.
constexpr std::string_view kCopyPixels = "copy_pixels";

// One row of the table. The names view string literals, so they last as long as the program.
struct Command {
    std::string_view name;
    Body body;
};

// The size must match the number of rows. A larger one would still compile and leave rows with an
// empty name and a null handler, which an empty command name would match.
constexpr std::array<Command, 16> kCommands{{
    {"get_platform", get_platform},
    {"start_capture", start_capture},
    {"get_hotkey", get_hotkey},
    {"minimize_window", minimize_window},
    {"hide_window", hide_window},
    {"get_settings", get_settings},
    {"set_hotkey", set_hotkey},
    {"set_launch", set_launch},
    {"pause_hotkey", pause_hotkey},
    {"resume_hotkey", resume_hotkey},
    {"overlay_ready", overlay_ready},
    {"overlay_painted", overlay_painted},
    {"get_capture", get_capture},
    {"copy_image", copy_image_command},
    {"save_image", save_image_command},
    {"cancel_capture", cancel_capture},
}};

}  // namespace

Reply dispatch_command(Application& app, std::string_view name, std::string_view body,
                       std::string_view calling_window) {
    // Taken out before the table, because CommandArguments::parse would refuse image bytes as not
    // being a JSON object.
    if (name == kCopyPixels) return copy_pixels(app, body);
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        // Parsed only once the name has matched, so an unknown command gives "not handled"
        // whatever its body holds.
        const auto arguments = CommandArguments::parse(name, body);
        if (!arguments.ok()) return argument_error(arguments.failure());
        return command.body(app, arguments.value(), calling_window);
    }
    return Reply::not_handled();
}

}  // namespace quorvelle

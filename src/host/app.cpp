/*
 * Connects the platform layer to the application state, forwarding each call to it. Shortcut
 * presses and second launches with the capture argument both end in start_capture, which returns
 * without waiting for the cycle.
 */
#include "host/app.hpp"

#include "bridge/commands.hpp"
#include "host/application.hpp"
#include "host/command_line.hpp"
#include "host/setup.hpp"

namespace quorvelle {

struct App::Impl {
    explicit Impl(Services services) : app(std::move(services)) {}
    Application app;
};

App::App(Services services) : impl_(std::make_unique<Impl>(std::move(services))) {
    // The handler keeps this reference; the Application sits on the heap behind impl_, so its
    // address stays the same for the App's whole life.
    Application& app = impl_->app;
    // The capture handler: a press starts a cycle on its own thread, whichever
    // shortcut it was; a release does nothing.
    app.services.shortcuts.set_handler([&app](const Shortcut&, KeyState state) {
        if (state == KeyState::Pressed) app.start_capture();
    });
}

// Defined here because unique_ptr can only delete Impl where the type is complete.
App::~App() = default;

Outcome App::setup(const std::vector<std::string>& arguments) {
    return run_setup(impl_->app, arguments);
}

void App::show_main_window() { impl_->app.show_main_window(); }

void App::handle_second_launch(const std::vector<std::string>& arguments) {
    if (has_argument(arguments, kCaptureArgument)) {
        impl_->app.start_capture();
    } else {
        impl_->app.show_main_window();
    }
}

Reply App::dispatch(std::string_view name, std::string_view arguments_json,
                    std::string_view calling_window) {
    return dispatch_command(impl_->app, name, arguments_json, calling_window);
}

}  // namespace quorvelle

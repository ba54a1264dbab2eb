// The program as the platform layer sees it: one App per process, built from the
// platform's services, set up once on the event loop, then fed commands from the
// pages. The platform's single-instance hand-over calls show_main_window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/reply.hpp"
#include "platform/services.hpp"

namespace quorvelle {

class App {
public:
    // Sets the shortcut service's handler (the capture handler).
    explicit App(Services services);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The setup step, on the event loop, after the hidden main window exists.
    // arguments: the whole command line, program path included. A failure
    // (the tray could not be built) means start-up failed.
    Outcome setup(const std::vector<std::string>& arguments);

    // Shows, restores and focuses the main window; nothing when it does not exist.
    void show_main_window();

    // Another launch of the program handed over to this one, on the event loop.
    // arguments: its whole command line, program path included. "--capture"
    // starts a capture cycle; any other launch brings the main window forward.
    void handle_second_launch(const std::vector<std::string>& arguments);

    // Runs one command to completion on the calling thread (never the event loop)
    // and returns its reply. arguments_json is the request body: a JSON object,
    // or empty for none. calling_window is the label of the requesting window.
    Reply dispatch(std::string_view name, std::string_view arguments_json,
                   std::string_view calling_window);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvelle

// The process as a GApplication with the unique name app.quorvelle.print: the
// first launch becomes the running instance; a later launch hands over to it on
// the session bus and ends with status 0, before it opens the display or creates
// anything.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvelle::linux_host {

class SingleInstanceApp {
public:
    // Runs once in the running instance, on the main loop, with GTK initialised:
    // builds the program. arguments: the whole command line, program path included.
    using Start = std::function<void(const std::vector<std::string>& arguments)>;
    // Runs in the running instance whenever another launch hands over to it.
    using SecondLaunch = std::function<void()>;

    SingleInstanceApp(Start start, SecondLaunch second_launch);
    ~SingleInstanceApp();
    SingleInstanceApp(const SingleInstanceApp&) = delete;
    SingleInstanceApp& operator=(const SingleInstanceApp&) = delete;

    // Runs the main loop until end(); the process's exit status.
    int run(int argc, char** argv);

    // Ends the main loop; run() then returns the status. Main loop.
    void end(int exit_status);

private:
    static int on_command_line(GApplication* application, GApplicationCommandLine* command_line,
                               gpointer self);

    Start start_;
    SecondLaunch second_launch_;
    GApplication* application_;
    bool started_ = false;
    int exit_status_ = 0;
};

}  // namespace quorvelle::linux_host

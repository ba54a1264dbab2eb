// The process as a GApplication with the unique name app.quorvelle.print: the
// first launch becomes the running instance; a later launch hands its command
// line over to it on the session bus and ends with status 0, before it opens the
// display or creates anything. GApplication reads no option of its own: the
// arguments are the program's alone, checked before run().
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
    // Runs in the running instance, on the main loop, whenever another launch
    // hands over to it. arguments: that launch's whole command line.
    using SecondLaunch = std::function<void(const std::vector<std::string>& arguments)>;

    SingleInstanceApp(Start start, SecondLaunch second_launch);
    ~SingleInstanceApp();
    SingleInstanceApp(const SingleInstanceApp&) = delete;
    SingleInstanceApp& operator=(const SingleInstanceApp&) = delete;

    // Runs the main loop until end(); the process's exit status. The arguments
    // must hold only the program's own options: GApplication would still act on
    // its "--gapplication-*" ones.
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

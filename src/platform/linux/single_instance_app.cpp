#include "platform/linux/single_instance_app.hpp"

#include <gtk/gtk.h>

#include "host/product.hpp"
#include "host/startup_failure.hpp"

namespace quorvelle::linux_host {
namespace {

std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
    gchar** argv = g_application_command_line_get_arguments(command_line, nullptr);
    std::vector<std::string> arguments;
    for (gchar** argument = argv; *argument != nullptr; ++argument) arguments.emplace_back(*argument);
    g_strfreev(argv);
    return arguments;
}

}  // namespace

SingleInstanceApp::SingleInstanceApp(Start start, SecondLaunch second_launch)
    : start_(std::move(start)),
      second_launch_(std::move(second_launch)),
      // The program looks at its arguments itself: GApplication passes them on to
      // the running instance, and since run() only gets checked arguments, its own
      // option parser finds none of its "--gapplication-*" options.
      application_(g_application_new(std::string(kApplicationId).c_str(), G_APPLICATION_HANDLES_COMMAND_LINE)) {
    g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);
}

SingleInstanceApp::~SingleInstanceApp() {
    g_object_unref(application_);
}

int SingleInstanceApp::run(int argc, char** argv) {
    const int status = g_application_run(application_, argc, argv);
    return started_ ? exit_status_ : status;
}

void SingleInstanceApp::end(int exit_status) {
    exit_status_ = exit_status;
    g_application_release(application_);
    g_application_quit(application_);
}

int SingleInstanceApp::on_command_line(GApplication* application,
                                       GApplicationCommandLine* command_line, gpointer data) {
    auto& self = *static_cast<SingleInstanceApp*>(data);
    const std::vector<std::string> arguments = arguments_of(command_line);
    if (self.started_ || g_application_command_line_get_is_remote(command_line)) {
        // Another launch: its working folder is not looked at.
        self.second_launch_(arguments);
        return 0;
    }
    self.started_ = true;
    if (!gtk_init_check(nullptr, nullptr)) fail_startup("cannot open the display");
    // The program runs until it ends itself, not when this launch is handled.
    g_application_hold(application);
    self.start_(arguments);
    return 0;
}

}  // namespace quorvelle::linux_host

// Quorvelle Print on a Linux X11 desktop: one instance per session, built from
// the GTK/WebKitGTK window host and the desktop's services, then run on the GTK
// main loop until the tray's "Sair".
#include <glib.h>

#include <exception>
#include <filesystem>
#include <memory>

#include "host/app.hpp"
#include "host/product.hpp"
#include "host/std_services.hpp"
#include "platform/linux/app_icon.hpp"
#include "platform/linux/glib_path_service.hpp"
#include "platform/linux/gtk_clipboard.hpp"
#include "platform/linux/gtk_save_dialog.hpp"
#include "platform/linux/gtk_window_host.hpp"
#include "platform/linux/libnotify_notifier.hpp"
#include "platform/linux/single_instance_app.hpp"
#include "platform/linux/sni_tray.hpp"
#include "platform/linux/spng_decoder.hpp"
#include "host/startup_failure.hpp"
#include "platform/linux/x11_screen.hpp"
#include "platform/linux/x11_shortcuts.hpp"
#include "platform/linux/xdg_autostart.hpp"

namespace {

using namespace quorvelle;
using namespace quorvelle::linux_host;

std::filesystem::path running_executable() {
    return std::filesystem::canonical("/proc/self/exe");
}

// Everything the running instance is made of, in the order it is built.
struct Program {
    explicit Program(SingleInstanceApp& instance)
        : windows({std::filesystem::path(g_get_user_data_dir()) / kApplicationId / "webkit",
                   [this, &instance](int status) {
                       // The clipboard's image outlives the program when a manager takes it.
                       clipboard.store_for_quit();
                       instance.end(status);
                   },
                   running_executable().parent_path() / "page-extensions"}),
          login_start(running_executable(), {"--autostart"}),
          tray(app_icon_pngs()),
          app(Services{"linux", windows, screen, shortcuts, tray, login_start, clipboard,
                       save_dialog, notifier, image_decoder, paths, clock, threads}) {
        windows.set_command_dispatcher(
            [this](std::string_view name, std::string_view body, std::string_view window) {
                return app.dispatch(name, body, window);
            });
    }

    GtkWindowHost windows;
    XdgAutostartService login_start;
    GtkSaveDialogService save_dialog;
    LibnotifyNotifier notifier;
    X11ShortcutService shortcuts;
    X11ScreenService screen;
    SniTrayService tray;
    GtkClipboardService clipboard;
    SpngImageDecoder image_decoder;
    GLibPathService paths;
    SystemClock clock;
    DetachedThreadLauncher threads;
    App app;
};

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<Program> program;
    SingleInstanceApp instance(
        [&](const std::vector<std::string>& arguments) {
            try {
                program = std::make_unique<Program>(instance);
                program->windows.create_main_window();
            } catch (const std::exception& error) {
                fail_startup(error.what());
            }
            const Outcome setup = program->app.setup(arguments);
            if (!setup.ok()) fail_startup(setup.failure().description);
        },
        [&] {
            if (program) program->app.show_main_window();
        });
    const int status = instance.run(argc, argv);
    if (program) program->windows.stop_commands();
    program.reset();
    return status;
}

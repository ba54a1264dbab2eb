// Quorvelle Print on a Linux desktop (X11 or Wayland): one instance per session, built from
// the GTK/WebKitGTK window host and the desktop's services, then run on the GTK
// main loop until the tray's "Sair".
#include <glib.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

#include "host/app.hpp"
#include "host/command_line.hpp"
#include "host/product.hpp"
#include "host/startup_failure.hpp"
#include "host/std_services.hpp"
#include "platform/linux/app_icon.hpp"
#include "platform/linux/glib_path_service.hpp"
#include "platform/linux/gtk_clipboard.hpp"
#include "platform/linux/gtk_save_dialog.hpp"
#include "platform/linux/bus_notifier.hpp"
#include "platform/linux/gl_left_to_web_processes.hpp"
#include "platform/linux/gtk_window_host.hpp"
#include "platform/linux/large_blocks.hpp"
#include "platform/linux/page_extensions_location.hpp"
#include "platform/linux/session_services.hpp"
#include "platform/linux/single_instance_app.hpp"
#include "platform/linux/sni_tray.hpp"
#include "platform/linux/spng_decoder.hpp"
#include "platform/linux/spng_encoder.hpp"
#include "platform/linux/window_paint_buffers.hpp"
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
                       // The program looks gone at once; only then does the clipboard's
                       // image go to a clipboard manager, if one runs, so that it
                       // outlives the program.
                       tray.remove();
                       for (const std::string& label : windows.labels()) windows.hide(label);
                       clipboard.store_for_quit();
                       instance.end(status);
                   },
                   find_page_extensions_dir(running_executable())}),
          login_start(running_executable(), {"--autostart"}),
          tray(app_icon_pngs()),
          app(Services{"linux", windows, *screen, *shortcuts, tray, login_start, clipboard,
                       save_dialog, notifier, image_decoder, image_encoder, paths, clock, threads}) {
        windows.set_command_dispatcher(
            [this](std::string_view name, std::string_view body, std::string_view window) {
                return app.dispatch(name, body, window);
            });
    }

    GtkWindowHost windows;
    XdgAutostartService login_start;
    GtkSaveDialogService save_dialog;
    BusNotifier notifier;
    std::unique_ptr<ShortcutService> shortcuts = make_shortcut_service();
    std::unique_ptr<ScreenService> screen = make_screen_service();
    SniTrayService tray;
    GtkClipboardService clipboard;
    SpngImageDecoder image_decoder;
    SpngImageEncoder image_encoder;
    GLibPathService paths;
    SystemClock clock;
    // While quitting waits for the workers, the main loop keeps turning for the
    // window requests they may still be waiting on.
    OwnedThreads threads{[] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }};
    App app;
};

}  // namespace

int main(int argc, char** argv) {
    // "--help", "--version" and unknown arguments end here, before the bus is reached.
    if (const auto exit = command_line_exit({argv, argv + argc})) {
        (exit->status == 0 ? std::cout : std::cerr) << exit->text;
        return exit->status;
    }
    restart_with_large_blocks_in_huge_pages(argv);
    give_large_blocks_back_when_freed();
    keep_gl_out_of_program();
    paint_windows_in_memory_buffers();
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
        [&](const std::vector<std::string>& arguments) {
            if (program) program->app.handle_second_launch(arguments);
        });
    const int status = instance.run(argc, argv);
    if (program) program->windows.stop_commands();
    program.reset();
    return status;
}

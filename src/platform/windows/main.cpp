// Quorvelle Print on Windows: one instance per user session, built from the
// WebView2 window host and the Windows services, then run on the message loop
// until the tray's "Sair".
#include <windows.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "host/app.hpp"
#include "host/product.hpp"
#include "host/startup_failure.hpp"
#include "host/std_services.hpp"
#include "platform/windows/event_loop.hpp"
#include "platform/windows/gdi_screen.hpp"
#include "platform/windows/hotkey_service.hpp"
#include "platform/windows/known_folder_paths.hpp"
#include "platform/windows/notification_tray.hpp"
#include "platform/windows/run_key_login_start.hpp"
#include "platform/windows/save_dialog.hpp"
#include "platform/windows/single_instance.hpp"
#include "platform/windows/webview2_window_host.hpp"
#include "platform/windows/wic_decoder.hpp"
#include "platform/windows/wic_encoder.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/win32_clipboard.hpp"

namespace {

using namespace quorvelle;
using namespace quorvelle::windows_host;

// Every geometry in physical pixels: per monitor where the system offers it (the
// manifest says so too), else the older system-wide forms.
void declare_dpi_awareness() {
    if (SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    if (SUCCEEDED(SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE))) return;
    SetProcessDPIAware();
}

// A windowed program has no standard error stream of its own when started from
// a console: it borrows the console's, so the start-up failure line is seen.
void attach_error_stream() {
    if (GetStdHandle(STD_ERROR_HANDLE) != nullptr) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) std::freopen("CONOUT$", "w", stderr);
}

std::filesystem::path running_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

// The command line as UTF-8, program path included.
std::vector<std::string> arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) result.push_back(narrow(wide[i]));
    LocalFree(wide);
    return result;
}

std::filesystem::path web_view_data_folder(PathService& paths) {
    const auto roaming = paths.user_config_dir();
    return (roaming ? *roaming : std::filesystem::temp_directory_path()) / std::string(kApplicationId) / "WebView2";
}

HICON application_icon() {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0,
                                         LR_DEFAULTSIZE | LR_SHARED));
}

// Everything the running instance is made of, in the order it is built.
struct Program {
    explicit Program(EventLoop& loop)
        : windows(loop, running_executable().parent_path(), web_view_data_folder(paths), application_icon()),
          login_start(running_executable(), {"--autostart"}),
          shortcuts(loop),
          tray(loop, application_icon()),
          app(Services{"win32", windows, screen, shortcuts, tray, login_start, clipboard, save_dialog, tray,
                       image_decoder, image_encoder, paths, clock, threads}) {
        windows.set_command_dispatcher([this](std::string_view name, std::string_view body, std::string_view window) {
            return app.dispatch(name, body, window);
        });
    }

    KnownFolderPaths paths;
    WebView2WindowHost windows;
    RunKeyLoginStart login_start;
    ShellSaveDialog save_dialog;
    HotkeyService shortcuts;
    GdiScreenService screen;
    NotificationTray tray;
    Win32ClipboardService clipboard;
    WicImageDecoder image_decoder;
    WicImageEncoder image_encoder;
    SystemClock clock;
    OwnedThreads threads;
    App app;
};

}  // namespace

int main() {
    attach_error_stream();
    declare_dpi_awareness();
    OleInitialize(nullptr);  // the web view and the shell's dialogs want an apartment here
    EventLoop loop;
    SingleInstance instance;
    if (!instance.first()) return 0;  // the running instance was told to come forward

    std::unique_ptr<Program> program;
    try {
        program = std::make_unique<Program>(loop);
        program->windows.create_main_window();
    } catch (const std::exception& error) {
        fail_startup(error.what());
    }
    instance.on_second_launch([&] { program->app.show_main_window(); });
    const Outcome setup = program->app.setup(arguments());
    if (!setup.ok()) fail_startup(setup.failure().description);
    const int status = loop.run();
    program->tray.remove();
    return status;
}

// The application handle every command, handler and thread reaches: the
// platform's services and the shared state, each part with its own lock
// (stored settings, the accelerator in force, the capture cycle).
#pragma once

#include "capture/capture_cycle.hpp"
#include "host/hotkeys.hpp"
#include "host/settings_store.hpp"
#include "platform/services.hpp"

namespace quorvelle {

struct Application {
    explicit Application(Services services_in);
    // Stops every worker (capture jobs, save dialogs) and waits for them, before
    // the state they use goes away.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Makes the main window visible, restores and focuses it; nothing when it does not exist.
    void show_main_window();
    // Runs one capture cycle on a worker thread, not waited for.
    void start_capture();
    // Ends the process with status 0 through the event loop, or at once when the
    // loop cannot be asked.
    void quit();

    Services services;
    SettingsStore settings;
    Hotkeys hotkeys;
    CaptureCycle capture;
};

}  // namespace quorvelle

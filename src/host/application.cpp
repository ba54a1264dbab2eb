#include "host/application.hpp"

#include <cstdio>
#include <cstdlib>

#include "host/product.hpp"

namespace quorvelle {

Application::Application(Services services_in)
    : services(std::move(services_in)),
      settings(services.paths),
      hotkeys(services.shortcuts, settings),
      capture(services.windows, services.screen, services.clock) {}

Application::~Application() { services.threads.stop_all(); }

void Application::show_main_window() {
    if (!services.windows.exists(kMainWindowLabel)) return;
    services.windows.show(kMainWindowLabel);
    services.windows.unminimize(kMainWindowLabel);
    services.windows.focus(kMainWindowLabel);
}

void Application::start_capture() {
    services.threads.spawn([this](std::stop_token stop) { capture.run(stop); });
}

void Application::quit() {
    if (services.windows.quit(0)) return;
    services.tray.remove();
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace quorvelle

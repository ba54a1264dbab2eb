#include "host/application.hpp"

#include <cstdio>
#include <cstdlib>

#include "capture/overlay_label.hpp"
#include "host/product.hpp"

namespace quorvelle {

Application::Application(Services services_in)
    : services(std::move(services_in)),
      settings(services.paths),
      hotkeys(services.shortcuts, settings),
      capture(services.windows, services.screen, services.clock) {
    // An overlay whose page was lost can neither show its capture nor end the
    // cycle: the cycle ends, so no dead overlay stays over the desktop and the
    // next capture is not dropped. Ending also has every page announce itself
    // again, the reloaded one included.
    services.windows.set_page_lost_handler([this](std::string_view label) {
        if (label.starts_with(kOverlayLabelPrefix)) capture.end();
    });
}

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

/*
 * Builds the tray icon's description and turns its events into calls on the application. Menu
 * entries are matched by id, so the ids set here and those tested in the handler must stay the
 * same.
 */
#include "host/tray_menu.hpp"

#include "host/product.hpp"

namespace quorvelle {

TrayIcon make_tray_icon(Application& app) {
    TrayIcon icon;
    icon.tooltip = std::string(kProductName);
    icon.menu = {
        {"capture", "Capturar tela", false},
        {"open", "Abrir " + std::string(kProductName), false},
        {"", "", true},
        {"quit", "Sair", false},
    };
    icon.menu_on_left_click = false;
    // Both callbacks hold a reference to app, which must outlive the icon.
    icon.on_menu = [&app](const std::string& item_id) { handle_tray_menu(app, item_id); };
    icon.on_icon = [&app](const TrayIconEvent& event) { handle_tray_icon(app, event); };
    return icon;
}

void handle_tray_menu(Application& app, const std::string& item_id) {
    if (item_id == "capture") {
        app.start_capture();
    } else if (item_id == "open") {
        app.show_main_window();
    } else if (item_id == "quit") {
        app.quit();
    }
}

void handle_tray_icon(Application& app, const TrayIconEvent& event) {
    // Testing for the release keeps one click, with its press and release, from opening the window
    // twice.
    if (event.kind == TrayEventKind::Click && event.button == MouseButton::Left &&
        event.state == ButtonState::Up) {
        app.show_main_window();
    }
}

}  // namespace quorvelle

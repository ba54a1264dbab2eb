// The notification-area icon (Shell_NotifyIconW) with its context menu, and the
// desktop notifications shown as that icon's balloons.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/services.hpp"
#include "platform/windows/event_loop.hpp"

namespace quorvelle::windows_host {

class NotificationTray : public TrayService, public NotificationService {
public:
    // Made on the event loop; icon: the application icon.
    NotificationTray(EventLoop& loop, HICON icon);
    ~NotificationTray() override;

    // On the event loop. Adds the icon; the menu opens on a right click, a left
    // click is reported on the button's release.
    Outcome create(TrayIcon icon) override;
    void remove() override;
    // From any thread: a balloon from the tray icon (queued to the event loop).
    Outcome notify(const std::string& title, const std::string& body) override;

private:
    LRESULT on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void show_menu();
    NOTIFYICONDATAW icon_data() const;

    EventLoop& loop_;
    HICON icon_;
    MessageWindow window_;
    TrayIcon tray_;
    bool added_ = false;
};

}  // namespace quorvelle::windows_host

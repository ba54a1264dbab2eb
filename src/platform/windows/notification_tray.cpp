/*
 * Shows the notification-area icon, its balloons and its menu, and passes mouse events and menu
 * choices to the callbacks held in tray_. create() stores those callbacks and adds the icon; from
 * then on the shell sends kTrayCallback to the message-only window, where on_message sorts the
 * events. The shell knows the icon by window handle and id, so each request starts from
 * icon_data(). added_ tells whether the icon is in place: without it remove() does nothing and no
 * balloon is shown.
 */
#include "platform/windows/notification_tray.hpp"

#include <cwchar>

#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace quorvelle::windows_host {
namespace {

constexpr UINT kTrayCallback = WM_APP + 2;
constexpr UINT kIconId = 1;
// Command ids start above 0 because TrackPopupMenu returns 0 when nothing was chosen.
constexpr UINT kFirstMenuCommand = 100;

template <std::size_t N>
void copy_text(wchar_t (&target)[N], const std::string& text) {
    const std::wstring wide = widen(text);
    // At most N - 1 units are copied and longer text is cut. wcsncpy writes no terminator when the
    // text fills that space, hence the explicit one on the next line.
    wcsncpy(target, wide.c_str(), N - 1);
    target[N - 1] = L'\0';
}

}  // namespace

NotificationTray::NotificationTray(EventLoop& loop, HICON icon)
    : loop_(loop),
      icon_(icon),
      window_(L"QuorvelleTray", [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
          return on_message(window, message, wparam, lparam);
      }) {}

// The destructor's body runs before the members are destroyed, so the window handle that names the
// icon to the shell is still valid.
NotificationTray::~NotificationTray() {
    remove();
}

NOTIFYICONDATAW NotificationTray::icon_data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window_.handle();
    data.uID = kIconId;
    return data;
}

Outcome NotificationTray::create(TrayIcon icon) {
    tray_ = std::move(icon);
    NOTIFYICONDATAW data = icon_data();
    // Under version 4 the shell holds back the standard tooltip unless NIF_SHOWTIP is set.
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE | NIF_SHOWTIP;
    data.uCallbackMessage = kTrayCallback;
    data.hIcon = icon_;
    copy_text(data.szTip, tray_.tooltip);
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return Failure{"o ícone da bandeja não pôde ser criado"};
    added_ = true;
    data.uVersion = NOTIFYICON_VERSION_4;  // mouse events with their position
    // The version applies to an icon that is already there, so this follows NIM_ADD. It also sets
    // the layout of lparam that on_message relies on.
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    return Outcome::success();
}

void NotificationTray::remove() {
    // Makes a second call harmless, as when the destructor follows an explicit remove().
    if (!added_) return;
    NOTIFYICONDATAW data = icon_data();
    Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
}

Outcome NotificationTray::notify(const std::string& title, const std::string& body) {
    NOTIFYICONDATAW data = icon_data();
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
    data.hBalloonIcon = icon_;
    copy_text(data.szInfoTitle, title);
    copy_text(data.szInfo, body);
    if (loop_.on_loop_thread()) {
        if (!added_ || !Shell_NotifyIconW(NIM_MODIFY, &data))
            return Failure{"a notificação não pôde ser mostrada"};
        return Outcome::success();
    }
    // From another thread the balloon is queued, not waited for.
    if (!loop_.post([this, data]() mutable {
            // The icon may have gone while the task was waiting, so added_ is read here on the
            // loop. The task owns a copy of data, as notify() may have returned by now.
            if (added_) Shell_NotifyIconW(NIM_MODIFY, &data);
        }))
        return Failure{"a notificação não pôde ser mostrada"};
    return Outcome::success();
}

void NotificationTray::show_menu() {
    HMENU menu = CreatePopupMenu();
    // Separators use up an index too, which keeps ids and positions in step: an entry, a separator
    // and another entry give the commands 100 and 102, and choosing 102 leads back to index 2.
    for (std::size_t i = 0; i < tray_.menu.size(); ++i) {
        const auto& entry = tray_.menu[i];
        if (entry.separator)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING, kFirstMenuCommand + i, widen(entry.text).c_str());
    }
    POINT cursor;
    GetCursorPos(&cursor);
    // The menu closes when the user clicks elsewhere only if its owner is in front.
    SetForegroundWindow(window_.handle());
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND. The call
    // returns only once the menu has closed.
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                       cursor.x, cursor.y, 0, window_.handle(), nullptr);
    DestroyMenu(menu);
    // The lower bound is tested first because the subtraction is unsigned: a result of 0 would
    // otherwise wrap to a huge index.
    if (chosen >= kFirstMenuCommand && chosen - kFirstMenuCommand < tray_.menu.size() && tray_.on_menu)
        tray_.on_menu(tray_.menu[chosen - kFirstMenuCommand].id);
}

LRESULT NotificationTray::on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kTrayCallback) return DefWindowProcW(window, message, wparam, lparam);
    const auto report = [&](TrayEventKind kind, MouseButton button, ButtonState state) {
        if (tray_.on_icon) tray_.on_icon(TrayIconEvent{kind, button, state});
    };
    // With version 4 the low word of lparam is the event and the high word is the icon's id.
    switch (LOWORD(lparam)) {
        case WM_LBUTTONDOWN: report(TrayEventKind::Click, MouseButton::Left, ButtonState::Down); break;
        case WM_LBUTTONUP: report(TrayEventKind::Click, MouseButton::Left, ButtonState::Up); break;
        case WM_LBUTTONDBLCLK: report(TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up); break;
        case WM_MBUTTONUP: report(TrayEventKind::Click, MouseButton::Middle, ButtonState::Up); break;
        case WM_RBUTTONUP: report(TrayEventKind::Click, MouseButton::Right, ButtonState::Up); break;
        // A move has no button of its own; Left and Up only fill the fields.
        case WM_MOUSEMOVE: report(TrayEventKind::Move, MouseButton::Left, ButtonState::Up); break;
        // Version 4 sends this for a right click and for the keyboard's menu request, so the menu
        // does not depend on the WM_RBUTTONUP report above.
        case WM_CONTEXTMENU: show_menu(); break;
        default: break;
    }
    return 0;
}

}  // namespace quorvelle::windows_host

// The capture shortcut through RegisterHotKey on a message-only window of the
// event loop. Windows reports a hot key's press only: the handler gets Pressed,
// never Released (the program acts on presses alone).
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/services.hpp"
#include "platform/windows/event_loop.hpp"

namespace quorvelle::windows_host {

class HotkeyService : public ShortcutService {
public:
    // Made on the event loop.
    explicit HotkeyService(EventLoop& loop);
    void set_handler(Handler handler) override;
    // Awaited on the event loop. Refused when another program or this one holds
    // the combination, or when the key has no virtual key.
    bool register_shortcut(const Shortcut& shortcut) override;
    bool unregister_shortcut(const Shortcut& shortcut) override;

private:
    LRESULT on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    EventLoop& loop_;
    MessageWindow window_;
    // Event loop only: registered shortcuts by hot key id.
    std::map<int, Shortcut> registered_;
    int next_id_ = 1;
    std::mutex handler_mutex_;
    Handler handler_;
};

}  // namespace quorvelle::windows_host

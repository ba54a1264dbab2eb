/*
 * Registers system-wide key combinations and hands their presses to one handler. Registering and
 * removing both run on the event loop, because Windows ties a hot key to the thread that owns its
 * window and because registered_ has no lock. A press arrives at the message-only window as
 * WM_HOTKEY with the id in wparam, which registered_ turns back into the shortcut. The handler has
 * its own mutex, since set_handler does not go through the loop.
 */
#include "platform/windows/hotkey_service.hpp"

#include <algorithm>

#include "platform/windows/virtual_keys.hpp"

namespace quorvelle::windows_host {
namespace {

UINT hotkey_modifiers(std::uint8_t modifiers) {
    UINT result = MOD_NOREPEAT;  // a held combination fires once
    if (modifiers & kModAlt) result |= MOD_ALT;
    if (modifiers & kModControl) result |= MOD_CONTROL;
    if (modifiers & kModShift) result |= MOD_SHIFT;
    if (modifiers & kModSuper) result |= MOD_WIN;
    return result;
}

}  // namespace

// Creating the window already sends messages to on_message, before the members declared after
// window_ exist. This works because on_message touches none of them unless the message is
// WM_HOTKEY.
HotkeyService::HotkeyService(EventLoop& loop)
    : loop_(loop),
      window_(L"QuorvelleHotkeys", [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
          return on_message(window, message, wparam, lparam);
      }) {}

void HotkeyService::set_handler(Handler handler) {
    std::lock_guard lock(handler_mutex_);
    handler_ = std::move(handler);
}

bool HotkeyService::register_shortcut(const Shortcut& shortcut) {
    const auto key = virtual_key_for(shortcut.key);
    if (!key) return false;
    bool registered = false;
    loop_.run_and_wait([&] {
        const bool mine = std::any_of(registered_.begin(), registered_.end(),
                                      [&](const auto& entry) { return entry.second == shortcut; });
        if (mine) return;
        // The id is used up even if RegisterHotKey refuses: when id 1 is refused, the next attempt
        // takes 2.
        const int id = next_id_++;
        if (!RegisterHotKey(window_.handle(), id, hotkey_modifiers(shortcut.modifiers), *key)) return;
        registered_.emplace(id, shortcut);
        registered = true;
    });
    return registered;
}

bool HotkeyService::unregister_shortcut(const Shortcut& shortcut) {
    bool unregistered = false;
    loop_.run_and_wait([&] {
        for (auto entry = registered_.begin(); entry != registered_.end(); ++entry) {
            if (entry->second != shortcut) continue;
            UnregisterHotKey(window_.handle(), entry->first);
            // Erasing invalidates the iterator, so the loop has to be left right after it.
            registered_.erase(entry);
            unregistered = true;
            return;
        }
    });
    return unregistered;
}

LRESULT HotkeyService::on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_HOTKEY) return DefWindowProcW(window, message, wparam, lparam);
    const auto entry = registered_.find(static_cast<int>(wparam));
    if (entry == registered_.end()) return 0;
    Handler handler;
    {
        std::lock_guard lock(handler_mutex_);
        // The copy lets the handler run without the lock, so it may itself call set_handler.
        handler = handler_;
    }
    if (handler) handler(entry->second, KeyState::Pressed);
    return 0;
}

}  // namespace quorvelle::windows_host

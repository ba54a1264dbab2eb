// The capture shortcut: the accelerator in force (the one registered now, ""
// when none) behind its own lock, and the operations that change it. That lock
// is never held across a call into the shortcut service. The commands that
// change the registration (set, pause, resume) run one at a time under a second
// lock, so two of them never interleave their registrations; the event loop
// never takes it, so waiting there for a registration cannot deadlock.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "host/settings_store.hpp"
#include "platform/services.hpp"

namespace quorvelle {

struct HotkeyChange {
    bool ok = false;
    std::string hotkey;  // the new accelerator when ok, else the one still in force
};

class Hotkeys {
public:
    Hotkeys(ShortcutService& shortcuts, SettingsStore& settings)
        : shortcuts_(shortcuts), settings_(settings) {}

    // True when the accelerator parses and the service registered it now.
    bool register_accelerator(const std::string& accelerator);
    // Asks the service to drop the accelerator's shortcut; failures are ignored.
    void unregister_accelerator(const std::string& accelerator);

    // Start-up: the first of the stored hotkey, "PrintScreen" and
    // "CommandOrControl+Shift+P" that registers becomes the accelerator in force.
    void register_at_startup(const std::optional<std::string>& stored_hotkey);

    std::string in_force() const;
    // Registers the new accelerator, then drops the old one and saves the choice.
    HotkeyChange set(const std::string& accelerator);
    // Unregisters the shortcut in force; the accelerator in force is kept.
    void pause();
    // Registers the accelerator in force again.
    void resume();

private:
    void replace_in_force(const std::string& accelerator);

    ShortcutService& shortcuts_;
    SettingsStore& settings_;
    std::mutex change_mutex_;
    mutable std::mutex mutex_;
    std::string in_force_;
};

}  // namespace quorvelle

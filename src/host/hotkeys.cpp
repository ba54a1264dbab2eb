/*
 * Turns accelerator text into shortcuts registered with the shortcut service and remembers which
 * text is in force. Start-up picks the first candidate that registers; later changes go through
 * set, which also saves the choice. Pausing and resuming touch only the registration, so the
 * remembered text tells resume what to register again.
 */
#include "host/hotkeys.hpp"

#include <vector>

#include "host/accelerator.hpp"

namespace quorvelle {

bool Hotkeys::register_accelerator(const std::string& accelerator) {
    const auto shortcut = parse_accelerator(accelerator);
    // Text that does not parse gives false without a call to the service.
    return shortcut && shortcuts_.register_shortcut(*shortcut);
}

void Hotkeys::unregister_accelerator(const std::string& accelerator) {
    if (const auto shortcut = parse_accelerator(accelerator)) {
        shortcuts_.unregister_shortcut(*shortcut);
    }
}

void Hotkeys::register_at_startup(const std::optional<std::string>& stored_hotkey) {
    std::vector<std::string> candidates;
    if (stored_hotkey) candidates.push_back(*stored_hotkey);
    candidates.push_back("PrintScreen");
    candidates.push_back("CommandOrControl+Shift+P");
    for (const std::string& candidate : candidates) {
        if (register_accelerator(candidate)) {
            // A fallback is put in force but not saved, so the stored hotkey is tried first again
            // at the next start. When no candidate registers, the text in force is left unchanged.
            replace_in_force(candidate);
            return;
        }
    }
}

std::string Hotkeys::in_force() const {
    std::lock_guard lock(mutex_);
    return in_force_;
}

void Hotkeys::replace_in_force(const std::string& accelerator) {
    std::lock_guard lock(mutex_);
    in_force_ = accelerator;
}

HotkeyChange Hotkeys::set(const std::string& accelerator) {
    std::lock_guard change(change_mutex_);
    const std::string current = in_force();
    if (accelerator == current) return {true, current};
    // The new shortcut is registered before the old one is dropped, so a refusal leaves the old
    // one working. With "PrintScreen" in force and a refused "CommandOrControl+Shift+P", the
    // result is {false, "PrintScreen"} and nothing is saved.
    if (!register_accelerator(accelerator)) return {false, current};
    if (!current.empty()) unregister_accelerator(current);
    replace_in_force(accelerator);
    settings_.set_hotkey(accelerator);
    return {true, accelerator};
}

void Hotkeys::pause() {
    std::lock_guard change(change_mutex_);
    const std::string current = in_force();
    if (!current.empty()) unregister_accelerator(current);
}

void Hotkeys::resume() {
    std::lock_guard change(change_mutex_);
    const std::string current = in_force();
    if (!current.empty()) register_accelerator(current);
}

}  // namespace quorvelle

/*
 * Keeps the settings in memory under one lock and saves the whole set after a change to part of
 * it. Readers get a copy, which later changes do not affect.
 */
#include "host/settings_store.hpp"

#include "host/settings_file.hpp"

namespace quorvelle {

Settings SettingsStore::get() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void SettingsStore::replace(Settings settings) {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
}

void SettingsStore::set_hotkey(const std::string& accelerator) {
    std::lock_guard lock(mutex_);
    settings_.hotkey = accelerator;
    // Saves all the settings, so the launch switches are written back unchanged.
    save_settings(paths_, settings_);
}

void SettingsStore::set_launch(bool launch_at_login, bool start_hidden) {
    std::lock_guard lock(mutex_);
    settings_.launch_at_login = launch_at_login;
    settings_.start_hidden = start_hidden;
    save_settings(paths_, settings_);
}

}  // namespace quorvelle

// The stored settings of the running program, behind their own lock. Every
// change is written to settings.json while the lock is held, so two saves never
// interleave and the file never lags behind a later change.
#pragma once

#include <mutex>
#include <string>

#include "host/settings.hpp"
#include "platform/services.hpp"

namespace quorvelle {

class SettingsStore {
public:
    explicit SettingsStore(PathService& paths) : paths_(paths) {}

    Settings get() const;
    // Replaces the value without saving (start-up).
    void replace(Settings settings);
    // Sets the hotkey and saves.
    void set_hotkey(const std::string& accelerator);
    // Sets both launch switches and saves; the hotkey stays.
    void set_launch(bool launch_at_login, bool start_hidden);

    // Runs read with the settings while their lock is held.
    template <class Read>
    auto read_locked(Read&& read) const {
        std::lock_guard lock(mutex_);
        return read(settings_);
    }

private:
    PathService& paths_;
    mutable std::mutex mutex_;
    Settings settings_;
};

}  // namespace quorvelle

// One instance per user session: a named mutex keyed on the application id. A
// second launch finds the first one's message-only window by its class, asks it
// to come forward and ends.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/windows/event_loop.hpp"

namespace quorvelle::windows_host {

class SingleInstance {
public:
    // Made on the event loop, before any window, tray icon or shortcut.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another instance runs; it has then been signalled.
    bool first() const { return first_; }
    // Called on the event loop whenever a later launch hands over.
    void on_second_launch(std::function<void()> callback);

private:
    HANDLE mutex_ = nullptr;
    bool first_ = false;
    std::unique_ptr<MessageWindow> window_;
    std::function<void()> callback_;
};

}  // namespace quorvelle::windows_host

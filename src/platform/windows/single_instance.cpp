/*
 * Decides at construction whether this process is the first, and if not, passes the launch on by a
 * posted message. Both sides derive the mutex, window class and message names from the same
 * application id, which is how separate processes find each other.
 */
#include "platform/windows/single_instance.hpp"

#include "host/product.hpp"
#include "platform/windows/wide_text.hpp"

namespace quorvelle::windows_host {
namespace {

std::wstring instance_name(std::wstring_view suffix) {
    return widen(kApplicationId) + std::wstring(suffix);
}

UINT hand_over_message() {
    // The system gives the same number to every process that registers this string, so sender and
    // receiver agree.
    static const UINT message = RegisterWindowMessageW(instance_name(L".show").c_str());
    return message;
}

}  // namespace

SingleInstance::SingleInstance() {
    const std::wstring class_name = instance_name(L".instance");
    mutex_ = CreateMutexW(nullptr, TRUE, (L"Local\\" + widen(kApplicationId)).c_str());
    // GetLastError tells a new mutex from an existing one, so no other system call may come in
    // between. A failed creation counts as not first.
    first_ = mutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    if (!first_) {
        // The first instance may still be starting: its window comes shortly
        // after its mutex.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Up to 100 tries 50 ms apart wait about five seconds; after that the launch goes
            // unannounced.
            if (HWND first = FindWindowExW(HWND_MESSAGE, nullptr, class_name.c_str(), nullptr)) {
                DWORD first_process = 0;
                GetWindowThreadProcessId(first, &first_process);
                AllowSetForegroundWindow(first_process);  // it may raise its window
                PostMessageW(first, hand_over_message(), 0, 0);
                break;
            }
            Sleep(50);
        }
        return;
    }
    window_ = std::make_unique<MessageWindow>(
        class_name.c_str(), [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (message == hand_over_message()) {
                if (callback_) callback_();
                return 0;
            }
            return DefWindowProcW(window, message, wparam, lparam);
        });
}

SingleInstance::~SingleInstance() {
    // The window goes before the mutex, so a new launch cannot become first while this window can
    // still be found.
    window_.reset();
    if (mutex_) CloseHandle(mutex_);
}

void SingleInstance::on_second_launch(std::function<void()> callback) {
    callback_ = std::move(callback);
}

}  // namespace quorvelle::windows_host

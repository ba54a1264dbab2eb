/*
 * Carries work from other threads to the thread that runs the message loop, and gives message-only
 * windows a C++ handler. A task from another thread goes into a mutex-guarded deque, and a posted
 * kRunQueued message wakes the loop's window, whose procedure drains the deque. Both window types
 * keep their object's address in GWLP_USERDATA, which is how the static procedures find it again.
 * The EventLoop must be built on the thread that later calls run(), because its constructor
 * records that thread's id and its window receives messages there.
 */
#include "platform/windows/event_loop.hpp"

#include <condition_variable>
#include <stdexcept>

namespace quorvelle::windows_host {
namespace {

constexpr UINT kRunQueued = WM_APP + 1;

HINSTANCE this_module() {
    return GetModuleHandleW(nullptr);
}

void register_class_once(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // Registering the same name twice in one module fails, so an existing class is kept, together
    // with the procedure it was first given.
    if (GetClassInfoExW(this_module(), name, &existing)) return;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = this_module();
    window_class.lpszClassName = name;
    RegisterClassExW(&window_class);
}

}  // namespace

MessageWindow::MessageWindow(const wchar_t* class_name, Handler handler) : handler_(std::move(handler)) {
    register_class_once(class_name, procedure);
    window_ = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, this_module(), this);
    if (window_ == nullptr) throw std::runtime_error("não foi possível criar uma janela de mensagens");
}

MessageWindow::~MessageWindow() {
    if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK MessageWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE brings the pointer passed to CreateWindowExW. From here on the handler sees the
    // creation messages too, while handle() is still null, and it must pass on those it does not
    // know: a zero answer to WM_NCCREATE would cancel the window.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->handler_) return self->handler_(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

EventLoop::EventLoop() : thread_id_(GetCurrentThreadId()) {
    register_class_once(L"QuorvelleEventLoop", window_procedure);
    window_ = CreateWindowExW(0, L"QuorvelleEventLoop", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              this_module(), nullptr);
    if (window_ == nullptr) throw std::runtime_error("não foi possível criar o laço de eventos");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

EventLoop::~EventLoop() {
    DestroyWindow(window_);
}

bool EventLoop::on_loop_thread() const {
    return GetCurrentThreadId() == thread_id_;
}

bool EventLoop::post(std::function<void()> task) {
    if (on_loop_thread()) {
        task();
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    return PostMessageW(window_, kRunQueued, 0, 0) != 0;
}

void EventLoop::run_and_wait(const std::function<void()>& task) {
    if (on_loop_thread()) {
        task();
        return;
    }
    std::mutex done_mutex;
    std::condition_variable done_signal;
    bool done = false;
    const bool queued = post([&] {
        task();
        std::lock_guard lock(done_mutex);
        done = true;
        // Signalling under the lock keeps the waiter from returning, and so destroying the
        // condition variable on its stack, before notify_one is done.
        done_signal.notify_one();
    });
    if (!queued) return;
    std::unique_lock lock(done_mutex);
    done_signal.wait(lock, [&] { return done; });
}

int EventLoop::run() {
    MSG message;
    // GetMessageW returns 0 for WM_QUIT, whose wParam holds the status given to quit().
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

bool EventLoop::quit(int exit_status) {
    // PostQuitMessage would reach only the calling thread's queue; posting by thread id lets
    // another thread end the loop.
    return PostThreadMessageW(thread_id_, WM_QUIT, static_cast<WPARAM>(exit_status), 0) != 0;
}

void EventLoop::run_queued() {
    // One message may run several tasks: with three queued, the first message can run all three
    // and the other two find the deque empty.
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // The lock is already released here, so other threads can go on posting while the task
        // runs.
        task();
    }
}

LRESULT CALLBACK EventLoop::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunQueued) {
        if (auto* self = reinterpret_cast<EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->run_queued();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace quorvelle::windows_host

// The event-loop thread of the Windows host: the thread that runs the message
// loop. Tasks from other threads are queued to it through a message-only window;
// a task posted from the loop itself runs at once.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace quorvelle::windows_host {

class EventLoop {
public:
    // Made on the thread that will run the loop.
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    bool on_loop_thread() const;
    // Queued in call order; at once on the loop thread. False when the loop is
    // gone and the task was dropped.
    bool post(std::function<void()> task);
    // Runs the task on the loop thread and waits for it; at once on the loop
    // thread. The loop must be running (or be the caller).
    void run_and_wait(const std::function<void()>& task);
    // Runs the message loop until quit; returns the exit status.
    int run();
    // Ends run() with the status; from any thread. False when it could not be
    // delivered.
    bool quit(int exit_status);

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void run_queued();

    DWORD thread_id_;
    HWND window_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

// A message-only window of a class registered once per name, whose messages go
// to the handler; the handler's answer is the window procedure's. Lives on the
// thread that made it.
class MessageWindow {
public:
    using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
    MessageWindow(const wchar_t* class_name, Handler handler);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    Handler handler_;
    HWND window_ = nullptr;
};

}  // namespace quorvelle::windows_host

// The bridge thread: runs the pages' commands one after another, in arrival
// order, off the main loop.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvelle::linux_host {

class CommandWorker {
public:
    CommandWorker();
    // Waits for the command that is running; the ones still queued are dropped.
    ~CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    // Queues a task and returns at once. Ignored once stop() has begun.
    void post(std::function<void()> task);

    // Stops taking tasks and waits until the running one has finished. While it
    // waits it keeps the main loop turning, so a command that is handing work to
    // the main loop (and waiting for it) can finish. Called on the main loop.
    void stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace quorvelle::linux_host

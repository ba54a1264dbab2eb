/*
 * Runs posted tasks one at a time on a single thread. post() and run() share the queue under one
 * mutex, and stop() sets a flag, then waits for run() to report that it has finished before
 * joining.
 */
#include "platform/linux/command_worker.hpp"

#include <glib.h>

#include <chrono>

namespace quorvelle::linux_host {

CommandWorker::CommandWorker() : thread_([this] { run(); }) {}

CommandWorker::~CommandWorker() {
    stop();
}

void CommandWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void CommandWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        // Makes a second stop() harmless, such as the destructor's after an explicit call.
        if (!thread_.joinable()) return;
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_one();
    std::unique_lock lock(mutex_);
    while (!finished_) {
        lock.unlock();
        // Iterated without the lock, since a main loop callback may call post(), which takes the
        // same mutex.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return finished_; });
    }
    lock.unlock();
    thread_.join();
}

void CommandWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_) break;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        // Released while the task runs so that post() does not wait for it.
        lock.unlock();
        task();
        lock.lock();
    }
    finished_ = true;
    wake_.notify_all();
}

}  // namespace quorvelle::linux_host

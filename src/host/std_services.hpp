// Clock and thread services built on the C++ standard library alone, shared by
// every platform.
#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/services.hpp"

namespace quorvelle {

// The system clock; sleeps block the calling thread until their time is up or
// stop is requested.
class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point now() override;
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;
};

// Each task on a std::jthread of its own that this launcher owns: stop_all
// (also run by the destructor) requests every task's stop and joins them all.
// A thread that cannot be started is a program fault: its description goes to
// the standard error stream and the process aborts.
class OwnedThreads : public ThreadLauncher {
public:
    // while_waiting, when given, runs again and again on the thread that waits
    // in stop_all: a task may be waiting for work that only that thread does
    // (the event loop's, on a platform whose loop has stopped turning).
    explicit OwnedThreads(std::function<void()> while_waiting = {});
    ~OwnedThreads() override;
    OwnedThreads(const OwnedThreads&) = delete;
    OwnedThreads& operator=(const OwnedThreads&) = delete;

    void spawn(std::function<void(std::stop_token)> task) override;
    void stop_all() override;

private:
    struct Worker {
        std::jthread thread;
        bool finished = false;  // under mutex_
    };

    void reap_finished();  // with mutex_ held

    std::function<void()> while_waiting_;
    std::mutex mutex_;
    std::condition_variable worker_finished_;
    bool stopping_ = false;
    std::list<Worker> workers_;
};

}  // namespace quorvelle

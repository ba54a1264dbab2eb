/*
 * Implements the clock and a launcher that owns the threads it starts. Each worker marks itself
 * finished under the shared lock as its last step; later spawns clear such workers away, and
 * stop_all waits for the rest. Once stopping has begun, new tasks are dropped.
 */
#include "host/std_services.hpp"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "host/product.hpp"

namespace quorvelle {

std::chrono::system_clock::time_point SystemClock::now() {
    return std::chrono::system_clock::now();
}

bool SystemClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // A stop requested before or during the wait ends it early, and the function returns false; a
    // full sleep returns true.
    woken.wait_for(lock, stop, duration, [] { return false; });  // nothing but stop wakes it
    return !stop.stop_requested();
}

OwnedThreads::OwnedThreads(std::function<void()> while_waiting)
    : while_waiting_(std::move(while_waiting)) {}

OwnedThreads::~OwnedThreads() { stop_all(); }

void OwnedThreads::spawn(std::function<void(std::stop_token)> task) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    reap_finished();
    // The new thread keeps a reference to this element, which a list leaves in place as others
    // come and go. A very short task still cannot mark itself finished before spawn returns, since
    // that needs the lock held here.
    Worker& worker = workers_.emplace_back();
    try {
        worker.thread = std::jthread([this, &worker, task = std::move(task)](std::stop_token stop) {
            task(stop);
            std::lock_guard finished_lock(mutex_);
            worker.finished = true;
            worker_finished_.notify_all();
        });
    } catch (const std::system_error& error) {
        std::cerr << kProductName << ": não foi possível iniciar uma thread: " << error.what()
                  << std::endl;
        std::abort();
    }
}

void OwnedThreads::reap_finished() {
    // A finished worker's thread is about to return: joining it is immediate.
    workers_.remove_if([](const Worker& worker) { return worker.finished; });
}

void OwnedThreads::stop_all() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    for (Worker& worker : workers_) worker.thread.request_stop();
    const auto all_finished = [this] {
        for (const Worker& worker : workers_) {
            if (!worker.finished) return false;
        }
        return true;
    };
    while (!all_finished()) {
        if (while_waiting_) {
            // The lock is released so that workers can finish meanwhile. The wait below lasts at
            // most 5 ms before while_waiting_ gets another turn.
            lock.unlock();
            while_waiting_();
            lock.lock();
            worker_finished_.wait_for(lock, std::chrono::milliseconds(5), all_finished);
        } else {
            worker_finished_.wait(lock, all_finished);
        }
    }
    // Moved out so that the joins happen without the lock. A later call finds an empty list and
    // returns at once.
    std::list<Worker> finished = std::move(workers_);
    workers_.clear();
    lock.unlock();
    // ~jthread joins each (their tasks are done).
}

}  // namespace quorvelle

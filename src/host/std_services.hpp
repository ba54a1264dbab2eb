// Clock and thread services built on the C++ standard library alone, shared by
// every platform.
#pragma once

#include "platform/services.hpp"

namespace quorvelle {

// The system clock; sleeps block the calling thread.
class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point now() override;
    void sleep_for(std::chrono::milliseconds duration) override;
};

// Each task on a detached std::thread. A thread that cannot be started is a
// program fault: its description goes to the standard error stream and the
// process aborts.
class DetachedThreadLauncher : public ThreadLauncher {
public:
    void spawn(std::function<void()> task) override;
};

}  // namespace quorvelle

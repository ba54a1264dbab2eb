// Other programs a test talks to the desktop through (xclip, xdotool, dbus-monitor).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct _GSubprocess GSubprocess;

namespace quorvelle::linux_host::testing {

struct ProcessResult {
    bool exited_cleanly = false;  // ran and exited with status 0
    std::string out;              // everything it wrote to standard output
    std::string err;
};

// Runs a program to its end. Never call it on the main loop when the program
// needs this process to answer (e.g. xclip reading our clipboard).
ProcessResult run_process(const std::vector<std::string>& argv);

// A program left running while the test goes on, its output collected.
class WatchedProcess {
public:
    explicit WatchedProcess(const std::vector<std::string>& argv);
    ~WatchedProcess();
    WatchedProcess(const WatchedProcess&) = delete;
    WatchedProcess& operator=(const WatchedProcess&) = delete;

    // Waits until its output contains `text` (true) or the time is up (false).
    bool wait_for_output(std::string_view text, std::chrono::seconds limit = std::chrono::seconds(30));
    std::string output();

private:
    GSubprocess* process_ = nullptr;
    std::mutex mutex_;
    std::condition_variable grew_;
    std::string output_;
    std::thread reader_;
};

}  // namespace quorvelle::linux_host::testing

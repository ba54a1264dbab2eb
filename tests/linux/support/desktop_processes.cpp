/*
 * Starts child programs through GIO and collects what they print, either in one blocking call or
 * on a reader thread while the child keeps running. Both ways report a failed start as a non-fatal
 * gtest failure, so the caller goes on with an empty result or an idle object. For the watched
 * child, the mutex guards the collected text and the condition variable wakes waiters after each
 * chunk.
 */
#include "support/desktop_processes.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace quorvelle::linux_host::testing {
namespace {

// The pointers borrow from argv, so the array is usable only while argv lives unchanged. The
// closing null marks its end for GIO.
std::vector<const gchar*> c_argv(const std::vector<std::string>& argv) {
    std::vector<const gchar*> pointers;
    for (const std::string& arg : argv) pointers.push_back(arg.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

std::string text_of(GBytes* bytes) {
    gsize length = 0;
    // The data pointer may be null when the size is zero, which becomes an empty string. Passing
    // the length keeps any zero bytes in the output.
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &length));
    return data ? std::string(data, length) : std::string();
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv) {
    ProcessResult result;
    GError* error = nullptr;
    GSubprocess* process = g_subprocess_newv(
        c_argv(argv).data(),
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &error);
    if (!process) {
        ADD_FAILURE() << "cannot start " << argv.front() << ": " << error->message;
        g_error_free(error);
        return result;
    }
    GBytes* out = nullptr;
    GBytes* err = nullptr;
    // Reads both pipes together until the child ends, so a child that fills one of them is not
    // left blocked.
    if (g_subprocess_communicate(process, nullptr, nullptr, &out, &err, &error)) {
        result.out = text_of(out);
        result.err = text_of(err);
        result.exited_cleanly = g_subprocess_get_successful(process);
        g_bytes_unref(out);
        g_bytes_unref(err);
    } else {
        ADD_FAILURE() << argv.front() << ": " << error->message;
        g_error_free(error);
    }
    g_object_unref(process);
    return result;
}

WatchedProcess::WatchedProcess(const std::vector<std::string>& argv) {
    GError* error = nullptr;
    process_ = g_subprocess_newv(c_argv(argv).data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
    if (!process_) {
        ADD_FAILURE() << "cannot start " << argv.front() << ": " << error->message;
        g_error_free(error);
        return;
    }
    reader_ = std::thread([this] {
        GInputStream* stream = g_subprocess_get_stdout_pipe(process_);
        char buffer[4096];
        gssize count;
        // Ends at end of file (0) or on an error (-1). The lock is taken only after a read
        // returns, so a silent child does not hold up output() or a waiter.
        while ((count = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0) {
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(count));
            grew_.notify_all();
        }
    });
}

WatchedProcess::~WatchedProcess() {
    if (!process_) return;
    // Killing the child closes its end of the pipe, which ends the reader's loop; joining first
    // could block for as long as the child runs. The reader uses process_, so the reference is
    // dropped last.
    g_subprocess_force_exit(process_);
    reader_.join();
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
}

bool WatchedProcess::wait_for_output(std::string_view text, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    // The predicate runs before the first sleep, so text that has already arrived counts. It
    // searches the whole output, so text split between two reads is found too.
    return grew_.wait_for(lock, limit, [&] { return output_.find(text) != std::string::npos; });
}

std::string WatchedProcess::output() {
    std::lock_guard lock(mutex_);
    return output_;
}

}  // namespace quorvelle::linux_host::testing

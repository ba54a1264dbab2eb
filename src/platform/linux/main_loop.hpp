// Hands work to the GTK main loop (the program's event loop) from any thread.
#pragma once

#include <functional>

namespace quorvelle::linux_host {

// True on the thread that owns the default GLib main context.
bool on_main_loop();

// Queues work to the main loop and returns at once; runs it at once when
// called on the main loop. Work queued from one thread runs in call order.
void post_to_main_loop(std::function<void()> work);

// Runs work on the main loop and waits until it has run; runs it at once when
// called on the main loop, so it never deadlocks there.
void run_on_main_loop(const std::function<void()>& work);

}  // namespace quorvelle::linux_host

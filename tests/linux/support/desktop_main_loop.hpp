// Lets a test drive services that need the GTK main loop: the test's thread
// runs the loop while the test body runs beside it.
#pragma once

#include <functional>

namespace quorvelle::linux_host::testing {

// Initialises GTK (once per process), runs `body` on a worker thread while the
// calling thread runs the main loop, and returns once `body` has returned.
void run_beside_main_loop(const std::function<void()>& body);

}  // namespace quorvelle::linux_host::testing

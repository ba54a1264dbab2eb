// Helpers for tests that drive GTK windows and WebKit pages on the main loop of
// the test process.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace quorvelle::testing {

// Initialises GTK once and makes the test thread the main loop's thread, as the
// program's main thread is. Without a display the test binary stops here. Call
// it before anything GTK is built (a fixture's first member does).
bool use_gtk_main_loop();

// Turns the main loop until the condition holds or the time is up; the result
// is the condition's last value.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

// Waits until the view has finished loading the page at uri.
bool wait_for_page(WebKitWebView* view, const std::string& uri);

// Runs the body of an async function in the page (it may await) and returns
// what it returns, as JSON text; nothing when it threw or did not finish.
std::optional<std::string> run_in_page(WebKitWebView* view, const std::string& body);

}  // namespace quorvelle::testing

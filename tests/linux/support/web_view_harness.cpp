/*
 * Turns GTK's asynchronous work into calls that block the test, by iterating the default main
 * context until a condition holds or a deadline passes. Page loads are awaited by polling the
 * view, and scripts by polling a flag that their completion callback sets during those same
 * iterations. The calls therefore belong on the thread that acquired the context.
 */
#include "web_view_harness.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace quorvelle::testing {

bool use_gtk_main_loop() {
    // A static, so the setup runs on the first call only and later calls return the stored result.
    static const bool ready = gtk_init_check(nullptr, nullptr) &&
                              g_main_context_acquire(g_main_context_default());
    if (!ready) {
        std::fprintf(stderr, "no X display: run inside tests/support/desktop-session\n");
        std::abort();
    }
    return ready;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A short timer keeps the blocking iteration from sleeping past a condition
    // that changes on another thread.
    const guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // Tested once before the loop, so a condition that already holds succeeds even with a zero
    // limit. The deadline is checked only between iterations, so a slow condition can overrun it.
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        met = condition();
    }
    g_source_remove(tick);
    return met;
}

bool wait_for_page(WebKitWebView* view, const std::string& uri) {
    return wait_until([&] {
        const char* current = webkit_web_view_get_uri(view);
        // A view that has not begun its load is not loading either, so the URI has to match as
        // well.
        return current != nullptr && uri == current && !webkit_web_view_is_loading(view);
    });
}

std::optional<std::string> run_in_page(WebKitWebView* view, const std::string& body) {
    struct Outcome {
        bool done = false;
        std::optional<std::string> json;
    } outcome;
    // A body that returns nothing makes JSON.stringify give undefined, which is not a string, so
    // the result stays empty without a test failure. Bodies run only for their effect can end in
    // "return null;", which yields the text null.
    const std::string wrapped = "return JSON.stringify(await (async () => {" + body + "})());";
    webkit_web_view_call_async_javascript_function(
        view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Outcome*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error);
            if (value != nullptr) {
                if (jsc_value_is_string(value)) {
                    char* text = jsc_value_to_string(value);
                    out->json = text;
                    g_free(text);
                }
                g_object_unref(value);
            } else {
                ADD_FAILURE() << "script failed: " << (error ? error->message : "?");
                g_clear_error(&error);
            }
            out->done = true;
        },
        &outcome);
    if (!wait_until([&] { return outcome.done; })) {
        ADD_FAILURE() << "script did not finish";
        // The callback still points at outcome: keep the loop away from it.
        std::abort();
    }
    return outcome.json;
}

}  // namespace quorvelle::testing

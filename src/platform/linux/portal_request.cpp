/*
 * Makes one desktop portal call over D-Bus and blocks the calling thread until the portal's
 * Response signal arrives or time runs out. call_portal_request gives the call a main context of
 * its own; wait_for_answer subscribes to the request's path, makes the call, then runs that
 * context. The signal handler and the timer write into local variables of wait_for_answer, so both
 * are removed before it returns.
 */
#include "platform/linux/portal_request.hpp"

#include <atomic>
#include <optional>

namespace quorvelle::linux_host {
namespace {

// The request object the portal creates for `token`: known before the call, so
// the answer cannot arrive before it is listened for.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    // A connection named ":1.42" and the token "quorvelle_print_1" give a path ending in
    // /request/1_42/quorvelle_print_1.
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without the ':'
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
    auto& answer = *static_cast<std::optional<PortalAnswer>*>(data);
    // Only the first answer counts; a later one would overwrite the results and lose their
    // reference.
    if (answer) return;
    PortalAnswer received;
    // The "@" takes the results dictionary whole, as a new reference, instead of unpacking it.
    g_variant_get(parameters, "(u@a{sv})", &received.response, &received.results);
    answer = received;
}

Result<PortalAnswer> wait_for_answer(GDBusConnection* bus, const char* interface, const char* method,
                                     const std::function<GVariant*(const std::string&)>& parameters,
                                     std::chrono::milliseconds timeout) {
    // Atomic and shared by all calls, so two threads never get the same token and listen on the
    // same path.
    static std::atomic<unsigned> requests{0};
    const std::string token = "quorvelle_print_" + std::to_string(++requests);
    const std::string path = request_path(bus, token);

    std::optional<PortalAnswer> answer;
    // The signal is delivered to the context that is the thread's default at this moment, so
    // call_portal_request must have pushed its own already.
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, kPortalName, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answer, nullptr);

    GError* error = nullptr;
    // The parameters must carry the token as the portal's handle_token option, or the answer comes
    // on another path. The timeout applies here and again to the wait below, so 30 seconds can
    // become nearly 60 in total.
    GVariant* handle = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, interface, method,
                                                   parameters(token), G_VARIANT_TYPE("(o)"),
                                                   G_DBUS_CALL_FLAGS_NONE, static_cast<int>(timeout.count()),
                                                   nullptr, &error);
    if (handle == nullptr) {
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        return failure_from(error, std::string("the desktop portal refused ") + method);
    }
    g_variant_unref(handle);

    // Waits for the answer on this call's own context, where the signal arrives.
    GMainContext* context = g_main_context_get_thread_default();
    bool timed_out = false;
    // Wakes the blocking loop below when no signal comes. It has to sit on the same context, the
    // only one that loop runs.
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
    g_source_set_callback(
        timer, [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timed_out, nullptr);
    g_source_attach(timer, context);
    while (!answer && !timed_out) g_main_context_iteration(context, TRUE);
    // Also valid when the timer has already fired and removed itself, since our own reference
    // keeps the source alive until the next line.
    g_source_destroy(timer);
    g_source_unref(timer);
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    // The answer is tested rather than the flag, so one that arrives together with the timeout
    // still counts.
    if (!answer) return Failure{std::string("the desktop portal did not answer ") + method};
    return *answer;
}

}  // namespace

// Takes ownership of the error and frees it once its message is copied; a null error is allowed.
Failure failure_from(GError* error, const std::string& what) {
    Failure failure{what + ": " + (error != nullptr ? error->message : "unknown error")};
    if (error != nullptr) g_error_free(error);
    return failure;
}

Result<PortalAnswer> call_portal_request(GDBusConnection* bus, const char* interface, const char* method,
                                         const std::function<GVariant*(const std::string&)>& parameters,
                                         std::chrono::milliseconds timeout) {
    // A private context lets the wait run without dispatching the thread's other events in the
    // middle of the call. It is popped on the same thread before its reference is dropped.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto answer = wait_for_answer(bus, interface, method, parameters, timeout);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return answer;
}

}  // namespace quorvelle::linux_host

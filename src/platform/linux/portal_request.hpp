// A call to a desktop portal method that answers later, through a Request
// object and its Response signal (the pattern every org.freedesktop.portal
// interface with a user-facing step follows).
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/services.hpp"

namespace quorvelle::linux_host {

inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// The portal's answer: its response code (0 success, 1 cancelled by the user,
// 2 otherwise ended) and its results (owned: the caller unrefs them).
struct PortalAnswer {
    guint32 response = 2;
    GVariant* results = nullptr;
};

// Calls `method` of `interface` on the portal with the parameters
// `parameters(handle_token)` builds (floating; the token goes into the
// options as "handle_token") and waits at most `timeout` for the answer, on a
// main context of the call's own: any thread may call it, the main loop's too
// (which then waits). A Failure when the call fails or no answer comes in time.
Result<PortalAnswer> call_portal_request(GDBusConnection* bus, const char* interface, const char* method,
                                         const std::function<GVariant*(const std::string& handle_token)>& parameters,
                                         std::chrono::milliseconds timeout);

// "what: message", freeing the error.
Failure failure_from(GError* error, const std::string& what);

}  // namespace quorvelle::linux_host

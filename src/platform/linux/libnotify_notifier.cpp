#include "platform/linux/libnotify_notifier.hpp"

#include "host/product.hpp"
#include "platform/linux/main_loop.hpp"

#include <libnotify/notify.h>

namespace quorvelle::linux_host {
namespace {

// libnotify keeps unguarded global state (its bus proxy, the open
// notifications), so every call into it is made on the main loop.
Outcome show(const std::string& title, const std::string& body, const std::string& icon) {
    if (!notify_is_initted() && !notify_init(std::string(kProductName).c_str())) {
        return Failure{"the notification service could not be set up"};
    }
    NotifyNotification* notification =
        notify_notification_new(title.c_str(), body.c_str(), icon.empty() ? nullptr : icon.c_str());
    GError* error = nullptr;
    Outcome status;
    if (!notify_notification_show(notification, &error)) {
        status = Failure{std::string("the notification could not be shown: ") + error->message};
        g_error_free(error);
    }
    g_object_unref(notification);
    return status;
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(std::string icon) : icon_(std::move(icon)) {}

Outcome LibnotifyNotifier::notify(const std::string& title, const std::string& body) {
    Outcome status;
    run_on_main_loop([&] { status = show(title, body, icon_); });
    return status;
}

}  // namespace quorvelle::linux_host

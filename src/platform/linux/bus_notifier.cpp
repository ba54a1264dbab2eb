#include "platform/linux/bus_notifier.hpp"

#include <gio/gio.h>

#include "host/product.hpp"

namespace quorvelle::linux_host {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr gint32 kServerChoosesTimeout = -1;

void drop_answer(GObject* bus, GAsyncResult* result, gpointer) {
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (answer) g_variant_unref(answer);
}

}  // namespace

BusNotifier::BusNotifier(std::string icon) : icon_(std::move(icon)) {}

Outcome BusNotifier::notify(const std::string& title, const std::string& body) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        Failure failure{std::string("the notification service could not be reached: ") + error->message};
        g_error_free(error);
        return failure;
    }
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    GVariant* arguments = g_variant_new(
        "(susss@as@a{sv}i)", std::string(kProductName).c_str(), 0u, icon_.c_str(), title.c_str(),
        body.c_str(), g_variant_new_strv(nullptr, 0), g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0),
        kServerChoosesTimeout);
    // The answer arrives on the main loop (the thread-default context of every
    // thread of the program that has not pushed its own).
    g_dbus_connection_call(bus, kService, kPath, kInterface, "Notify", arguments, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, drop_answer, nullptr);
    g_object_unref(bus);
    return Outcome::success();
}

}  // namespace quorvelle::linux_host

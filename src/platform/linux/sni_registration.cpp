/*
 * Watches the bus for a tray watcher and registers the item with each one that appears. Appearing
 * starts an asynchronous call whose result goes to on_change_; vanishing cancels that call and
 * reports false. Only one call counts at a time: pending_ holds its cancellable, and a new watcher
 * or the destructor cancels it. A cancelled call still reaches on_registered later, where it only
 * frees its own data.
 */
#include "platform/linux/sni_registration.hpp"

namespace quorvelle::linux_host {

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// One RegisterStatusNotifierItem call in flight. The registration cancels it
// when it goes, so the reply only reaches a registration that still exists.
struct PendingCall {
    SniRegistration* registration;
    GCancellable* cancellable;
};

}  // namespace

SniRegistration::SniRegistration(GDBusConnection* bus, std::string item_bus_name, Shown on_change)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      item_bus_name_(std::move(item_bus_name)),
      on_change_(std::move(on_change)) {
    // GDBus reports the current state first, so on_change_ hears false from the main loop even
    // when no watcher ever appears.
    watch_ = g_bus_watch_name_on_connection(bus, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, &on_watcher_appeared,
                                            &on_watcher_vanished, this, nullptr);
}

SniRegistration::~SniRegistration() {
    g_bus_unwatch_name(watch_);
    cancel_pending();
}

void SniRegistration::cancel_pending() {
    if (pending_) {
        g_cancellable_cancel(pending_);
        g_object_unref(pending_);
        pending_ = nullptr;
    }
}

void SniRegistration::on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar* owner, gpointer self) {
    auto* registration = static_cast<SniRegistration*>(self);
    // An answer from an earlier watcher must not be taken for this one's.
    registration->cancel_pending();
    registration->pending_ = g_cancellable_new();
    // Asynchronous: a watcher may read the item's properties before it answers.
    auto* call = new PendingCall{registration, G_CANCELLABLE(g_object_ref(registration->pending_))};
    // Addressed to the owner's unique name, so the call goes to the very watcher that appeared,
    // even if the well-known name changes hands meanwhile.
    g_dbus_connection_call(bus, owner, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", registration->item_bus_name_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, registration->pending_, &on_registered, call);
}

void SniRegistration::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
    auto* registration = static_cast<SniRegistration*>(self);
    registration->cancel_pending();
    registration->on_change_(false);
}

void SniRegistration::on_registered(GObject* bus, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<PendingCall*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    // Read through the call's own reference, since after a cancel the registration may be gone. It
    // also catches a reply that arrived just before the cancel.
    const bool cancelled = g_cancellable_is_cancelled(call->cancellable);
    SniRegistration* registration = call->registration;
    g_object_unref(call->cancellable);
    delete call;
    const bool accepted = reply != nullptr;
    if (reply) {
        g_variant_unref(reply);
    }
    if (cancelled) {
        g_clear_error(&error);
        return;
    }
    // The call was not cancelled, so pending_ still holds this call's cancellable.
    g_clear_object(&registration->pending_);
    if (error) {
        g_debug("the StatusNotifierWatcher refused the tray icon: %s", error->message);
        g_error_free(error);
    }
    registration->on_change_(accepted);
}

}  // namespace quorvelle::linux_host

/*
 * Binds the program's shortcut through portal sessions and turns the portal's signals into handler
 * calls. Registering creates a session, binds the keys in it, and only then makes it the current
 * one and closes its predecessor, so a refused attempt leaves the old binding in place. session_
 * and bound_ change together under the mutex, and on_signal checks against them. The mutex is not
 * held during portal calls, so on_signal does not have to wait for a dialog.
 */
#include "platform/linux/portal_shortcuts.hpp"

#include <atomic>

#include "platform/linux/portal_request.hpp"
#include "platform/linux/portal_shortcut_trigger.hpp"

namespace quorvelle::linux_host {
namespace {

constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kShortcutId = "capture";
constexpr const char* kShortcutDescription = "Capturar a tela";
constexpr auto kCreateTimeout = std::chrono::seconds(10);
// Binding may show the user a dialog to confirm or pick the keys.
constexpr auto kBindTimeout = std::chrono::minutes(2);

}  // namespace

// Reads the interface's version property as a probe: a portal without the interface answers with
// an error, which arrives as a null reply. The value itself is not looked at. The wait ends after
// 5000 milliseconds.
bool PortalShortcutService::offered(GDBusConnection* bus) {
    GVariant* reply = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties",
                                                  "Get", g_variant_new("(ss)", kInterface, "version"),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                  nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
}

PortalShortcutService::PortalShortcutService(GDBusConnection* bus) : bus_(G_DBUS_CONNECTION(g_object_ref(bus))) {
    // The null member subscribes to all signals of the interface, which on_signal then filters.
    // GDBus delivers them in the main context that is the calling thread's default, hence the need
    // to construct on the main loop. The this pointer is passed without any ownership, so the
    // destructor must unsubscribe.
    subscription_ = g_dbus_connection_signal_subscribe(bus_, kPortalName, kInterface, nullptr, kPortalPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
}

PortalShortcutService::~PortalShortcutService() {
    // Unsubscribing comes first, so that no signal is dispatched to this object while its session
    // is being closed; bus_ goes last because both steps use it.
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    std::string session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    if (!session.empty()) close_session(session);
    g_object_unref(bus_);
}

void PortalShortcutService::set_handler(Handler handler) { handler_ = std::move(handler); }

void PortalShortcutService::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                                      GVariant* parameters, gpointer data) {
    auto& self = *static_cast<PortalShortcutService*>(data);
    const std::string_view name(signal);
    // The type is checked before g_variant_get, which requires a value that matches its format
    // string.
    if ((name != "Activated" && name != "Deactivated") ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) {
        return;
    }
    const gchar* session = nullptr;
    const gchar* id = nullptr;
    g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, nullptr, nullptr);
    std::optional<Shortcut> shortcut;
    {
        std::lock_guard lock(self.mutex_);
        // Another session (one just closed, another program's) is not ours.
        if (self.session_ == session && std::string_view(id) == kShortcutId) shortcut = self.bound_;
    }
    // The handler gets a copy after the lock is released, so it can call register_shortcut or
    // unregister_shortcut without deadlocking on mutex_.
    if (shortcut && self.handler_) {
        self.handler_(*shortcut, name == "Activated" ? KeyState::Pressed : KeyState::Released);
    }
}

std::optional<std::string> PortalShortcutService::create_session() {
    // The counter is shared by all instances in the process, so each session asks for a token of
    // its own, ending in 1, then 2 and so on.
    static std::atomic<unsigned> sessions{0};
    const std::string session_token = "quorvelle_print_shortcut_" + std::to_string(++sessions);
    auto answer = call_portal_request(
        bus_, kInterface, "CreateSession",
        [&session_token](const std::string& token) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
            g_variant_builder_add(&options, "{sv}", "session_handle_token",
                                  g_variant_new_string(session_token.c_str()));
            return g_variant_new("(a{sv})", &options);
        },
        kCreateTimeout);
    if (!answer.ok()) {
        g_warning("global shortcuts: %s", answer.failure().description.c_str());
        return std::nullopt;
    }
    std::optional<std::string> session;
    const gchar* handle = nullptr;
    // Older portals answer the handle as a string, newer ones as an object path.
    if (answer.value().response == 0 && (g_variant_lookup(answer.value().results, "session_handle", "&s", &handle) ||
                                         g_variant_lookup(answer.value().results, "session_handle", "&o", &handle))) {
        // Copied because the handle points into results, which is released just below. A response
        // other than 0 leaves session empty.
        session = handle;
    }
    g_variant_unref(answer.value().results);
    return session;
}

bool PortalShortcutService::bind(const std::string& session, const Shortcut& shortcut) {
    const auto trigger = portal_trigger(shortcut);
    auto answer = call_portal_request(
        bus_, kInterface, "BindShortcuts",
        [&](const std::string& token) {
            GVariantBuilder details;
            g_variant_builder_init(&details, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&details, "{sv}", "description", g_variant_new_string(kShortcutDescription));
            if (trigger) {
                g_variant_builder_add(&details, "{sv}", "preferred_trigger", g_variant_new_string(trigger->c_str()));
            }
            GVariantBuilder shortcuts;
            g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
            // Adding a builder by pointer consumes it, so details must be complete before this
            // line, and shortcuts before the final tuple is made.
            g_variant_builder_add(&shortcuts, "(sa{sv})", kShortcutId, &details);
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
            return g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, "", &options);
        },
        kBindTimeout);
    if (!answer.ok()) {
        g_warning("global shortcuts: %s", answer.failure().description.c_str());
        return false;
    }
    const bool bound = answer.value().response == 0;
    g_variant_unref(answer.value().results);
    return bound;
}

void PortalShortcutService::close_session(const std::string& session) {
    // A session is an object of its own on the portal, so its handle serves as the object path. A
    // failed close is ignored, since no caller uses the session afterwards.
    GVariant* reply = g_dbus_connection_call_sync(bus_, kPortalName, session.c_str(), "org.freedesktop.portal.Session",
                                                  "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                  nullptr);
    if (reply != nullptr) g_variant_unref(reply);
}

bool PortalShortcutService::register_shortcut(const Shortcut& shortcut) {
    {
        std::lock_guard lock(mutex_);
        if (bound_ == shortcut) return false;
    }
    const auto session = create_session();
    if (!session) return false;
    if (!bind(*session, shortcut)) {
        // The session exists although nothing was bound in it. It was not stored in session_, so
        // the destructor would not close it.
        close_session(*session);
        return false;
    }
    std::string replaced;
    {
        std::lock_guard lock(mutex_);
        // From this swap on, signals of the old session no longer match session_ and are dropped,
        // even before it is closed.
        replaced = std::exchange(session_, *session);
        bound_ = shortcut;
    }
    // The program has one shortcut: a new one replaces the one bound before.
    if (!replaced.empty()) close_session(replaced);
    return true;
}

bool PortalShortcutService::unregister_shortcut(const Shortcut& shortcut) {
    std::string session;
    {
        std::lock_guard lock(mutex_);
        if (bound_ != shortcut) return false;
        // Cleared before the portal is called, so an activation still arriving from the ending
        // session finds no match.
        session = std::exchange(session_, {});
        bound_.reset();
    }
    close_session(session);
    return true;
}

}  // namespace quorvelle::linux_host

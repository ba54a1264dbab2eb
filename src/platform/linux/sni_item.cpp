/*
 * Puts a tray icon on D-Bus as an object that panels read and click. publish() builds the item,
 * exports the object and then requests its bus name; a failure at either step destroys the
 * half-made item, which undoes what was done. From then on GDBus calls on_get_property, which
 * answers from the stored Look, and on_method, which passes clicks to the Handlers. Both receive
 * the raw item pointer, so the object must be unregistered before the item dies; withdraw() does
 * that, called directly or by the destructor.
 */
#include "platform/linux/sni_item.hpp"

#include <unistd.h>

#include <atomic>
#include <string_view>

namespace quorvelle::linux_host {

namespace {

constexpr const char* kInterface = "org.kde.StatusNotifierItem";

// GDBus checks incoming calls against this XML, which decides what reaches the two callbacks and
// with which argument types. A property added here needs a branch in on_get_property as well, or
// reading it ends in the unknown-property error.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Parses the XML on the first call and keeps the node for the life of the process, because the
// returned interface is borrowed from it.
GDBusInterfaceInfo* interface_info() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return g_dbus_node_info_lookup_interface(node, kInterface);
}

// The counter is raised before use, so a process with pid 4242 gets
// org.kde.StatusNotifierItem-4242-1, then -4242-2. Two items in one process therefore never ask
// for the same name.
std::string next_bus_name() {
    static std::atomic<unsigned> counter{0};
    return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// An empty array has no element to infer a type from, so the type is given. The result is
// floating: the tooltip tuple or GDBus, whichever receives it, takes it over.
GVariant* no_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// RequestName straight to the bus daemon, which answers without calling us
// back, so waiting for it here cannot stall.
Outcome request_name(GDBusConnection* bus, const std::string& name) {
    GError* error = nullptr;
    // Without this flag a taken name would put us in the daemon's queue; with it the reply says at
    // once that another connection owns the name.
    constexpr guint32 kDoNotQueue = 4;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, &error);
    if (!reply) {
        std::string reason = error->message;
        g_error_free(error);
        return Failure{"o ícone da bandeja não obteve seu nome no barramento: " + reason};
    }
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    constexpr guint32 kPrimaryOwner = 1;
    if (result != kPrimaryOwner) {
        return Failure{"o nome " + name + " já pertence a outro programa no barramento"};
    }
    return Outcome::success();
}

}  // namespace

SniItem::SniItem(GDBusConnection* bus, Look look, Handlers handlers)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      look_(std::move(look)),
      handlers_(std::move(handlers)),
      bus_name_(next_bus_name()) {
    // Takes over a floating variant, or adds a reference to one that is already owned. Either way
    // the destructor's unref balances it, even when publish() fails.
    g_variant_ref_sink(look_.pixmaps);
}

SniItem::~SniItem() {
    withdraw();
    g_variant_unref(look_.pixmaps);
}

Result<std::unique_ptr<SniItem>> SniItem::publish(GDBusConnection* bus, Look look, Handlers handlers) {
    std::unique_ptr<SniItem> item(new SniItem(bus, std::move(look), std::move(handlers)));
    static const GDBusInterfaceVTable vtable = {&SniItem::on_method, &SniItem::on_get_property, nullptr, {}};
    GError* error = nullptr;
    // Registered before the name is requested, so that whoever sees the name finds the object
    // behind it. item.get() stays valid when the unique_ptr moves to the caller. The vtable has no
    // setter because every property is read-only.
    item->registration_ = g_dbus_connection_register_object(bus, kObjectPath, interface_info(), &vtable,
                                                            item.get(), nullptr, &error);
    if (item->registration_ == 0) {
        std::string reason = error->message;
        g_error_free(error);
        return Failure{"o ícone da bandeja não pôde ser publicado no barramento: " + reason};
    }
    Outcome named = request_name(bus, item->bus_name_);
    if (!named.ok()) {
        return named.failure();
    }
    // Set only once the name is ours: after a failed request the destructor unregisters the object
    // but releases no name.
    item->owns_name_ = true;
    return item;
}

// Each half runs only while its mark is set and then clears it, so the destructor's call after an
// explicit one does nothing.
void SniItem::withdraw() {
    if (registration_ != 0) {
        g_dbus_connection_unregister_object(bus_.get(), registration_);
        registration_ = 0;
    }
    if (owns_name_) {
        owns_name_ = false;
        GVariant* reply = g_dbus_connection_call_sync(
            bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
            g_variant_new("(s)", bus_name_.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, nullptr);
        if (reply) {
            g_variant_unref(reply);
        }
    }
}

void SniItem::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    const Handlers& handlers = static_cast<SniItem*>(self)->handlers_;
    const std::string_view name = method;
    // Answer first: a handler may end the program.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate") {
        handlers.activate();
    } else if (name == "SecondaryActivate") {
        handlers.secondary_activate();
    } else if (name == "ContextMenu") {
        gint32 x = 0;
        gint32 y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        handlers.context_menu(x, y);
    }
    // Scroll has no meaning for this icon.
}

GVariant* SniItem::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError** error, gpointer self) {
    const Look& look = static_cast<SniItem*>(self)->look_;
    const std::string_view name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(look.id.c_str());
    if (name == "Title") return g_variant_new_string(look.title.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    // GDBus drops one reference of a result that is not floating, so each read needs an extra one;
    // without it the stored pixmaps would be freed while look_ still points to them.
    if (name == "IconPixmap") return g_variant_ref(look.pixmaps);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
    if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" ||
        name == "AttentionIconName" || name == "AttentionMovieName") {
        return g_variant_new_string("");
    }
    if (name == "ToolTip") {
        // The @ places a ready-made variant in the tuple. The text goes into the third field, the
        // tooltip's title.
        return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), look.tooltip.c_str(), "");
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(look.item_is_menu);
    if (name == "Menu") return g_variant_new_object_path(look.menu_path.c_str());
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
}

}  // namespace quorvelle::linux_host

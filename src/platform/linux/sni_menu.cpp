/*
 * Builds a flat menu from the tray entries and lets libdbusmenu serve it on the session bus.
 * serve() fills a root item with one child per entry and only then hands the root to the server. A
 * click comes back as a signal on the child, whose attached id goes to the ItemHandler. The
 * signals carry a raw pointer to Impl, so the destructor disconnects them before Impl is freed.
 */
#include "platform/linux/sni_menu.hpp"

#include <libdbusmenu-glib/dbusmenu-glib.h>

#include "platform/linux/tray_gobject_ptr.hpp"

namespace quorvelle::linux_host {

namespace {

// dbusmenu labels read "_" as a mnemonic marker; "__" shows one underscore.
std::string literal_label(const std::string& text) {
    // Doubles each underscore, so "save_as" becomes "save__as" and its "a" does not turn into a
    // mnemonic.
    std::string label;
    for (char c : text) {
        label += c;
        if (c == '_') {
            label += '_';
        }
    }
    return label;
}

}  // namespace

// Lives on the heap so that its address, given to the signals in serve(), stays the same when the
// owning pointer moves into the SniMenu.
struct SniMenu::Impl {
    ItemHandler on_item;
    GObjectPtr<DbusmenuServer> server;
    GObjectPtr<DbusmenuMenuitem> root;

    static void on_activated(DbusmenuMenuitem* item, guint /*timestamp*/, gpointer self) {
        const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "quorvelle-item-id"));
        static_cast<Impl*>(self)->on_item(id ? id : "");
    }
};

SniMenu::SniMenu(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SniMenu::~SniMenu() {
    g_signal_handlers_disconnect_by_data(impl_->root.get(), impl_.get());
    // The list belongs to the root item and is not freed here. A child that something else still
    // references could otherwise call into a freed Impl.
    for (GList* child = dbusmenu_menuitem_get_children(impl_->root.get()); child; child = child->next) {
        g_signal_handlers_disconnect_by_data(child->data, impl_.get());
    }
}

Result<std::unique_ptr<SniMenu>> SniMenu::serve(const std::vector<TrayMenuEntry>& entries,
                                                ItemHandler on_item) {
    auto impl = std::make_unique<Impl>();
    impl->on_item = std::move(on_item);
    impl->server.reset(dbusmenu_server_new(kObjectPath));
    impl->root.reset(dbusmenu_menuitem_new());
    if (!impl->server || !impl->root) {
        return Failure{"o menu da bandeja não pôde ser criado"};
    }
    for (const auto& entry : entries) {
        GObjectPtr<DbusmenuMenuitem> item(dbusmenu_menuitem_new());
        if (!item) {
            return Failure{"o menu da bandeja não pôde ser criado"};
        }
        if (entry.separator) {
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TYPE,
                                           DBUSMENU_CLIENT_TYPES_SEPARATOR);
        } else {
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                           literal_label(entry.text).c_str());
            dbusmenu_menuitem_property_set_bool(item.get(), DBUSMENU_MENUITEM_PROP_ENABLED, TRUE);
            dbusmenu_menuitem_property_set_bool(item.get(), DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
            // The item owns this copy of the id and frees it with g_free, so the entries need not
            // outlive serve(). Separators get neither an id nor a handler.
            g_object_set_data_full(G_OBJECT(item.get()), "quorvelle-item-id", g_strdup(entry.id.c_str()),
                                   g_free);
            g_signal_connect(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                             G_CALLBACK(Impl::on_activated), impl.get());
        }
        dbusmenu_menuitem_child_append(impl->root.get(), item.get());
    }
    dbusmenu_server_set_root(impl->server.get(), impl->root.get());
    return std::unique_ptr<SniMenu>(new SniMenu(std::move(impl)));
}

}  // namespace quorvelle::linux_host

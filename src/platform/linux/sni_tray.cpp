/*
 * Offers one tray icon over two routes, D-Bus and the X11 tray. create() decodes the images,
 * serves the D-Bus menu, builds the X11 icon where there is a display, and publishes the item; the
 * registration's reports then hide or show the X11 icon. Choices from either menu pass through
 * choose() and clicks from either icon through report(), and both go silent once removed_ is set.
 * The callbacks hold a raw this, so the service must outlive the objects it gives them to.
 */
#include "platform/linux/sni_tray.hpp"

#include <gtk/gtk.h>

#include <string>

#include "host/product.hpp"
#include "platform/linux/sni_item.hpp"
#include "platform/linux/sni_menu.hpp"
#include "platform/linux/sni_registration.hpp"
#include "platform/linux/tray_gtk_menu.hpp"
#include "platform/linux/tray_status_icon.hpp"
#include "platform/linux/tray_x11_display.hpp"

namespace quorvelle::linux_host {

SniTrayService::SniTrayService(std::vector<std::vector<std::uint8_t>> icon_pngs)
    : icon_pngs_(std::move(icon_pngs)) {}

// The registration goes first, as its callback reaches status_icon_, and the status icon goes
// before the GTK menu it was built with.
SniTrayService::~SniTrayService() {
    registration_.reset();
    sni_item_.reset();
    sni_menu_.reset();
    status_icon_.reset();
    gtk_menu_.reset();
}

Outcome SniTrayService::create(TrayIcon icon) {
    // images_ also marks that create() got past decoding: a failed decode leaves it empty and
    // allows another try.
    if (images_) {
        return Failure{"o ícone da bandeja já foi criado"};
    }
    auto images = TrayIconImages::decode(icon_pngs_);
    if (!images.ok()) {
        return images.failure();
    }
    images_.emplace(std::move(images.value()));
    icon_ = std::move(icon);

    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    const std::string bus_problem = error ? error->message : "";
    g_clear_error(&error);
    const bool x11 = tray_has_x11_display();
    bus_ = std::move(bus);
    if (!bus_ && !x11) {
        return Failure{"sem barramento de sessão (" + bus_problem + ") nem display X11 para o ícone da bandeja"};
    }

    if (bus_) {
        // Served before the item is published, because a host may follow the item's Menu path as
        // soon as it learns of the item.
        auto menu = SniMenu::serve(icon_.menu, [this](const std::string& id) { choose(id); });
        if (!menu.ok()) {
            return menu.failure();
        }
        sni_menu_ = std::move(menu.value());
    }
    if (x11) {
        gtk_menu_ = std::make_unique<TrayGtkMenu>(icon_.menu, [this](const std::string& id) { choose(id); });
        status_icon_ = std::make_unique<TrayStatusIcon>(*images_, icon_.tooltip, icon_.menu_on_left_click,
                                                        *gtk_menu_,
                                                        [this](const TrayIconEvent& event) { report(event); });
    }
    if (bus_) {
        Outcome published = publish_item();
        if (!published.ok()) {
            // With an X11 display a failed publish is only logged, since that icon can stand in;
            // without one it is the result of create().
            if (!x11) {
                return published;
            }
            g_debug("tray icon not on the session bus, using the X11 system tray: %s",
                      published.failure().description.c_str());
        }
    }
    // Until a watcher takes the item, the X11 tray shows the icon.
    if (status_icon_ && !registration_) {
        // Reached only when no item was published. With a registration in place its first report
        // decides instead: false, when there is no watcher, shows this icon, and true hides it.
        status_icon_->set_visible(true);
    }
    return Outcome::success();
}

Outcome SniTrayService::publish_item() {
    SniItem::Look look{std::string(kApplicationId), icon_.tooltip, icon_.tooltip, images_->sni_pixmaps(),
                       SniMenu::kObjectPath, icon_.menu_on_left_click};
    SniItem::Handlers handlers{
        [this] { report({TrayEventKind::Click, MouseButton::Left, ButtonState::Up}); },
        [this] { report({TrayEventKind::Click, MouseButton::Middle, ButtonState::Up}); },
        [this](int x, int y) {
            // on_icon may call remove() in here, so removed_ is looked at again before the menu
            // opens. Without an X11 display there is no GTK menu, and only the click is reported.
            report({TrayEventKind::Click, MouseButton::Right, ButtonState::Up});
            if (gtk_menu_ && !removed_) gtk_menu_->popup_at(x, y);
        },
    };
    auto item = SniItem::publish(bus_.get(), std::move(look), std::move(handlers));
    if (!item.ok()) {
        return item.failure();
    }
    sni_item_ = std::move(item.value());
    registration_ = std::make_unique<SniRegistration>(bus_.get(), sni_item_->bus_name(),
                                                      [this](bool shown) { on_watcher_shows_item(shown); });
    return Outcome::success();
}

void SniTrayService::on_watcher_shows_item(bool shown) {
    if (status_icon_ && !removed_) {
        status_icon_->set_visible(!shown);
    }
}

void SniTrayService::choose(const std::string& item_id) {
    if (!removed_ && icon_.on_menu) {
        icon_.on_menu(item_id);
    }
}

void SniTrayService::report(TrayIconEvent event) {
    if (!removed_ && icon_.on_icon) {
        icon_.on_icon(event);
    }
}

void SniTrayService::remove() {
    if (removed_) {
        return;
    }
    // Set before anything is withdrawn, so a callback that still arrives during the steps below no
    // longer reaches the owner.
    removed_ = true;
    // Objects whose signal may be running right now (the menu, the item) are
    // only withdrawn here; they are freed with the service.
    registration_.reset();
    if (sni_item_) {
        sni_item_->withdraw();
        // Pushes out messages still queued, such as the reply to the click that led here, in case
        // the program ends next.
        g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
    }
    if (status_icon_) {
        status_icon_->set_visible(false);
        // Sends the hide request to the X server now instead of leaving it to a main loop that may
        // not run again.
        gdk_display_flush(gdk_display_get_default());
    }
}

}  // namespace quorvelle::linux_host

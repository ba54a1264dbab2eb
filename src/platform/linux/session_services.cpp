/*
 * Chooses the screen and shortcut services that fit the session. Both factories ask
 * wayland_session first and use X11 when it says no; under Wayland the shortcut service also
 * depends on whether the portal offers global shortcuts.
 */
#include "platform/linux/session_services.hpp"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <optional>

#include "platform/linux/main_loop.hpp"
#include "platform/linux/portal_shortcuts.hpp"
#include "platform/linux/wayland_screen.hpp"
#include "platform/linux/x11_screen.hpp"
#include "platform/linux/x11_shortcuts.hpp"

namespace quorvelle::linux_host {
namespace {

// A Wayland desktop without global shortcuts for programs: every registration
// is refused, and the main window tells the user to bind "--capture" instead.
class RefusingShortcutService : public ShortcutService {
public:
    void set_handler(Handler) override {}
    bool register_shortcut(const Shortcut&) override { return false; }
    bool unregister_shortcut(const Shortcut&) override { return false; }
};

}  // namespace

bool wayland_session() {
#ifdef GDK_WINDOWING_WAYLAND
    // The answer comes from the display GDK opened, so a program running through XWayland counts
    // as X11, and so does one without a display.
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && GDK_IS_WAYLAND_DISPLAY(display);
#else
    return false;
#endif
}

std::unique_ptr<ScreenService> make_screen_service() {
    if (!wayland_session()) return std::make_unique<X11ScreenService>();
    // The lister may be called on a capturing thread, while GDK must be asked on the main loop.
    // The inner lambda fills the optional by reference, so run_on_main_loop has to finish before
    // it is dereferenced.
    const auto list_monitors = [] {
        std::optional<Result<std::vector<LayoutMonitor>>> monitors;
        run_on_main_loop([&] { monitors = gdk_layout_monitors(); });
        return *monitors;
    };
    return std::make_unique<WaylandScreenService>(list_monitors, wayland_capture_ways());
}

std::unique_ptr<ShortcutService> make_shortcut_service() {
    if (!wayland_session()) return std::make_unique<X11ShortcutService>();
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    std::unique_ptr<ShortcutService> service;
    // Without a bus the probe is skipped. PortalShortcutService subscribes in its constructor, so
    // this branch has to run on the main loop.
    if (bus != nullptr && PortalShortcutService::offered(bus)) {
        service = std::make_unique<PortalShortcutService>(bus);
    } else {
        service = std::make_unique<RefusingShortcutService>();
    }
    // The portal service took a reference of its own, so this one is released in both cases.
    if (bus != nullptr) g_object_unref(bus);
    return service;
}

}  // namespace quorvelle::linux_host

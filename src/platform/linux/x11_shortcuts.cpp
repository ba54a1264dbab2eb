#include "platform/linux/x11_shortcuts.hpp"

#include "platform/linux/main_loop.hpp"
#include "platform/linux/x11_key_grabs.hpp"

namespace quorvelle::linux_host {

struct X11ShortcutFilter {
    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer service) {
        return static_cast<X11ShortcutService*>(service)->deliver(xevent) ? GDK_FILTER_REMOVE
                                                                          : GDK_FILTER_CONTINUE;
    }
};

X11ShortcutService::X11ShortcutService() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    grabs_ = std::make_unique<X11KeyGrabs>(display);
    // Every event of the connection, not only the root window's: a shortcut key
    // may be released in one of the program's own windows, and the layout
    // changes come as XKB events.
    gdk_window_add_filter(nullptr, X11ShortcutFilter::filter, this);
}

X11ShortcutService::~X11ShortcutService() {
    if (!grabs_) return;
    gdk_window_remove_filter(nullptr, X11ShortcutFilter::filter, this);
    grabs_.reset();
}

void X11ShortcutService::set_handler(Handler handler) {
    handler_ = std::move(handler);
}

bool X11ShortcutService::register_shortcut(const Shortcut& shortcut) {
    bool registered = false;
    run_on_main_loop([&] { registered = grabs_ && grabs_->grab(shortcut); });
    return registered;
}

bool X11ShortcutService::unregister_shortcut(const Shortcut& shortcut) {
    bool unregistered = false;
    run_on_main_loop([&] { unregistered = grabs_ && grabs_->ungrab(shortcut); });
    return unregistered;
}

bool X11ShortcutService::deliver(void* xevent) {
    auto* event = static_cast<XEvent*>(xevent);
    if (grabs_->changes_layout(*event)) {
        grabs_->follow_layout();
        return false;
    }
    auto shortcut_event = grabs_->translate(*event);
    if (!shortcut_event) return false;
    if (handler_) handler_(shortcut_event->shortcut, shortcut_event->state);
    // Only a shortcut's press is taken from GDK: a release in one of the
    // program's windows is that window's too.
    return shortcut_event->state == KeyState::Pressed;
}

}  // namespace quorvelle::linux_host

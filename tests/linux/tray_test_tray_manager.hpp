// A minimal X11 system-tray manager (freedesktop System Tray protocol + XEmbed)
// for the tests. It talks to the X server over a connection of its own, so the
// program's GTK sees it as any other client: it owns _NET_SYSTEM_TRAY_S<screen>,
// announces itself with MANAGER on the root window, reparents every icon that
// asks to dock into its own mapped window and tells it so (XEMBED_EMBEDDED_NOTIFY).
#pragma once

#include <X11/Xlib.h>
#include <glib.h>

#include <set>
#include <string>
#include <utility>

namespace tray_test {

class TestTrayManager {
public:
    static constexpr int kIconSize = 24;

    TestTrayManager() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        const int screen = DefaultScreen(display_);
        root_ = RootWindow(display_, screen);
        // Override-redirect, like a panel's own strip: the window manager puts
        // no frame around it and no button grabs on it.
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = 1;
        attributes.background_pixel = WhitePixel(display_, screen);
        window_ = XCreateWindow(display_, root_, 100, 100, 4 * kIconSize, kIconSize, 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XStoreName(display_, window_, "test tray");
        XSelectInput(display_, window_, SubstructureNotifyMask);
        XMapWindow(display_, window_);

        selection_ = XInternAtom(display_, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
        opcode_ = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
        xembed_ = XInternAtom(display_, "_XEMBED", False);
        XSetSelectionOwner(display_, selection_, window_, CurrentTime);

        XClientMessageEvent announce = {};
        announce.type = ClientMessage;
        announce.window = root_;
        announce.message_type = XInternAtom(display_, "MANAGER", False);
        announce.format = 32;
        announce.data.l[0] = CurrentTime;
        announce.data.l[1] = static_cast<long>(selection_);
        announce.data.l[2] = static_cast<long>(window_);
        XSendEvent(display_, root_, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&announce));
        XFlush(display_);
        // Xlib may queue events while answering other calls, so poll the queue
        // rather than wait for the socket to become readable.
        poll_ = g_timeout_add(10, &TestTrayManager::drain, this);
    }

    ~TestTrayManager() {
        if (!display_) return;
        g_source_remove(poll_);
        XSetSelectionOwner(display_, selection_, 0, CurrentTime);
        // Hand the icons back to the root window before the tray goes, as trays do.
        for (::Window icon : icons_) XReparentWindow(display_, icon, root_, 0, 0);
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    TestTrayManager(const TestTrayManager&) = delete;
    TestTrayManager& operator=(const TestTrayManager&) = delete;

    bool running() const { return display_ != nullptr; }
    int docked() const { return docked_; }      // icons embedded so far
    int undocked() const { return undocked_; }  // embedded icons that went away again
    // The centre of the icon docked last, in root-window coordinates.
    std::pair<int, int> icon_centre() const {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display_, last_icon_, root_, kIconSize / 2, kIconSize / 2, &x, &y, &child);
        return {x, y};
    }

private:
    static gboolean drain(gpointer self) {
        auto* manager = static_cast<TestTrayManager*>(self);
        while (XPending(manager->display_)) {
            XEvent event;
            XNextEvent(manager->display_, &event);
            manager->handle(event);
        }
        return G_SOURCE_CONTINUE;
    }

    void handle(const XEvent& event) {
        constexpr long kRequestDock = 0;
        if (event.type == ClientMessage && event.xclient.message_type == opcode_ &&
            event.xclient.data.l[1] == kRequestDock) {
            dock(static_cast<::Window>(event.xclient.data.l[2]));
        } else if (event.type == DestroyNotify && icons_.erase(event.xdestroywindow.window)) {
            ++undocked_;
        } else if (event.type == ReparentNotify && event.xreparent.parent != window_ &&
                   icons_.erase(event.xreparent.window)) {
            ++undocked_;
        }
    }

    void dock(::Window icon) {
        if (icons_.count(icon)) return;  // an icon may ask again; it is already here
        XSelectInput(display_, icon, StructureNotifyMask);
        XReparentWindow(display_, icon, window_, static_cast<int>(icons_.size()) * kIconSize, 0);
        XResizeWindow(display_, icon, kIconSize, kIconSize);
        XClientMessageEvent notify = {};
        notify.type = ClientMessage;
        notify.window = icon;
        notify.message_type = xembed_;
        notify.format = 32;
        notify.data.l[0] = CurrentTime;
        notify.data.l[1] = 0;  // XEMBED_EMBEDDED_NOTIFY
        notify.data.l[3] = static_cast<long>(window_);
        notify.data.l[4] = 0;  // XEmbed protocol version
        XSendEvent(display_, icon, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
        XMapWindow(display_, icon);
        XSync(display_, False);
        icons_.insert(icon);
        last_icon_ = icon;
        ++docked_;
    }

    Display* display_ = nullptr;
    ::Window root_ = 0;
    ::Window window_ = 0;
    Atom selection_ = 0;
    Atom opcode_ = 0;
    Atom xembed_ = 0;
    guint poll_ = 0;
    std::set<::Window> icons_;  // embedded now
    ::Window last_icon_ = 0;
    int docked_ = 0;
    int undocked_ = 0;
};

}  // namespace tray_test

// Xlib's macros would shadow the program's and the tests' own names.
#undef Status
#undef None
#undef Bool
#undef True
#undef False

// The keyboard grabs behind the program's shortcuts on GDK's X connection, and
// the translation of grabbed key events into pressed and released shortcuts.
// Used on the GTK main loop only.
#pragma once

#include "platform/services.hpp"

#include <gdk/gdkx.h>

#include <optional>
#include <utility>
#include <vector>

namespace quorvelle::linux_host {

struct ShortcutEvent {
    Shortcut shortcut;
    KeyState state;
};

class X11KeyGrabs {
public:
    explicit X11KeyGrabs(GdkDisplay* display);
    // Releases every grab still held.
    ~X11KeyGrabs();
    X11KeyGrabs(const X11KeyGrabs&) = delete;
    X11KeyGrabs& operator=(const X11KeyGrabs&) = delete;

    // Grabs the shortcut's physical key with its modifiers on the root window, in
    // every Caps Lock / Num Lock state. False, with nothing grabbed, for a key
    // without an X keycode, a combination this program already holds or one
    // another client holds.
    bool grab(const Shortcut& shortcut);
    // False when the combination was not grabbed.
    bool ungrab(const Shortcut& shortcut);

    // The shortcut event a key event on the root window means, if any: the first
    // press of a grabbed combination (a press of a key already down is the key's
    // auto-repeat and means nothing), and the release of a key pressed so.
    std::optional<ShortcutEvent> translate(const XKeyEvent& event);

    Window root() const { return root_; }

private:
    struct Grab {
        unsigned keycode;
        unsigned modifiers;
        Shortcut shortcut;
    };
    void ungrab_key(unsigned keycode, unsigned modifiers);
    std::vector<Grab>::iterator find_grab(unsigned keycode, unsigned modifiers);

    GdkDisplay* gdk_display_;
    Display* display_;
    Window root_;
    std::vector<Grab> grabs_;
    // Keys whose press was reported and whose release is awaited.
    std::vector<std::pair<unsigned, Shortcut>> keys_down_;
};

}  // namespace quorvelle::linux_host

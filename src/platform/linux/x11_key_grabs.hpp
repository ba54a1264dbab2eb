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

    // Grabs the shortcut's key (a letter on the key that types it in the current
    // layout, any other key on its physical key; see x11_layout_keys.hpp) with
    // its modifiers on the root window, in every Caps Lock / Num Lock state.
    // False, with nothing grabbed, for a key without an X keycode, a combination
    // this program already holds or one another client holds.
    bool grab(const Shortcut& shortcut);
    // False when the combination was not grabbed.
    bool ungrab(const Shortcut& shortcut);

    // Whether the event tells of another layout or layout group (the grabs
    // then follow_layout).
    bool changes_layout(const XEvent& event) const;
    // Moves every grab to the key its shortcut names in the layout now in force.
    // A grab whose new key another client holds stays where it was.
    void follow_layout();

    // The shortcut event an X event means, if any: on the root window, the
    // first press of a grabbed combination (a press of a key already down is the
    // key's auto-repeat and means nothing); anywhere, the release of a key
    // pressed so. The release counts wherever it lands, also in another
    // program's window (one that took the keyboard while the key was down):
    // while a shortcut's key is down, the server reports every key release to
    // the root window as a raw XInput 2 event, whatever grab is active. Missing
    // it would leave the key down here, and its next press would be taken for
    // auto-repeat.
    std::optional<ShortcutEvent> translate(const XEvent& event);

private:
    struct Grab {
        unsigned keycode;
        unsigned modifiers;
        Shortcut shortcut;
    };
    // True when the server granted every lock variant; else none is kept.
    bool grab_key(unsigned keycode, unsigned modifiers);
    void ungrab_key(unsigned keycode, unsigned modifiers);
    std::optional<unsigned> keycode_for(const Shortcut& shortcut);
    std::vector<Grab>::iterator find_grab(unsigned keycode, unsigned modifiers);
    // Asks the server for every key release as a raw XInput 2 event, while
    // a shortcut's key is down; or stops.
    void watch_key_releases(bool watch);
    std::optional<unsigned> released_keycode(const XEvent& event) const;
    std::optional<ShortcutEvent> release(unsigned keycode);

    GdkDisplay* gdk_display_;
    Display* display_;
    Window root_;
    std::optional<int> xkb_event_type_;  // none without the XKB extension
    std::optional<int> xinput_opcode_;   // none without the XInput extension
    std::vector<Grab> grabs_;
    // Keys whose press was reported and whose release is awaited.
    using KeyDown = std::pair<unsigned, Shortcut>;
    std::vector<KeyDown> keys_down_;
};

}  // namespace quorvelle::linux_host

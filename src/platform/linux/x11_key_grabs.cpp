#include "platform/linux/x11_key_grabs.hpp"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <array>

#include "platform/linux/x11_layout_keys.hpp"

namespace quorvelle::linux_host {
namespace {

// Caps Lock (Lock) and Num Lock (Mod2) change nothing about a shortcut, so every
// combination is grabbed in all four of their states and events are matched with
// them masked off.
constexpr unsigned kLockModifiers = LockMask | Mod2Mask;
constexpr std::array<unsigned, 4> kLockVariants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kAllModifiers =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

unsigned x_modifiers(std::uint8_t modifiers) {
    unsigned mask = 0;
    if (modifiers & kModAlt) mask |= Mod1Mask;
    if (modifiers & kModControl) mask |= ControlMask;
    if (modifiers & kModShift) mask |= ShiftMask;
    if (modifiers & kModSuper) mask |= Mod4Mask;
    return mask;
}

bool keycode_exists(Display* display, unsigned keycode) {
    int lowest = 0, highest = 0;
    XDisplayKeycodes(display, &lowest, &highest);
    return static_cast<int>(keycode) >= lowest && static_cast<int>(keycode) <= highest;
}

}  // namespace

X11KeyGrabs::X11KeyGrabs(GdkDisplay* display)
    : gdk_display_(display),
      display_(gdk_x11_display_get_xdisplay(display)),
      root_(DefaultRootWindow(display_)) {
    // A held key then repeats as presses alone, without a release in between.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    int opcode = 0, event_base = 0, error_base = 0;
    if (XQueryExtension(display_, "XInputExtension", &opcode, &event_base, &error_base))
        xinput_opcode_ = opcode;
    int major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display_, &opcode, &event_base, &error_base, &major, &minor)) return;
    xkb_event_type_ = event_base;
    // Added to what GDK selects on the same connection, never taking from it.
    constexpr unsigned long kKeymapEvents = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, kKeymapEvents, kKeymapEvents);
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                          XkbGroupStateMask);
}

X11KeyGrabs::~X11KeyGrabs() {
    for (const Grab& grab : grabs_) ungrab_key(grab.keycode, grab.modifiers);
    if (!keys_down_.empty()) watch_key_releases(false);
    XFlush(display_);
}

void X11KeyGrabs::watch_key_releases(bool watch) {
    if (!xinput_opcode_) return;
    // Raw events go to every client that selects them on the root window, even
    // while another client holds a grab. GDK selects its own root window
    // events for all devices, a mask of its own that this one leaves alone.
    unsigned char bits[XIMaskLen(XI_RawKeyRelease)] = {};
    if (watch) XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, watch ? static_cast<int>(sizeof bits) : 0, bits};
    XISelectEvents(display_, root_, &mask, 1);
}

std::optional<unsigned> X11KeyGrabs::keycode_for(const Shortcut& shortcut) {
    auto keycode = layout_keycode_for_key(display_, shortcut.key);
    if (!keycode || !keycode_exists(display_, *keycode)) return std::nullopt;
    return keycode;
}

bool X11KeyGrabs::grab(const Shortcut& shortcut) {
    const auto keycode = keycode_for(shortcut);
    if (!keycode) return false;
    const unsigned modifiers = x_modifiers(shortcut.modifiers);
    if (find_grab(*keycode, modifiers) != grabs_.end()) return false;
    if (!grab_key(*keycode, modifiers)) return false;
    grabs_.push_back({*keycode, modifiers, shortcut});
    return true;
}

bool X11KeyGrabs::grab_key(unsigned keycode, unsigned modifiers) {
    // Another client's grab shows up as BadAccess, reported asynchronously: the
    // trap's pop waits for the server's answer to every request before it.
    gdk_x11_display_error_trap_push(gdk_display_);
    for (unsigned variant : kLockVariants)
        XGrabKey(display_, keycode, modifiers | variant, root_, False, GrabModeAsync,
                 GrabModeAsync);
    if (gdk_x11_display_error_trap_pop(gdk_display_) == 0) return true;
    // Releasing a combination this client does not hold changes nothing, so
    // this drops exactly the variants that were granted.
    ungrab_key(keycode, modifiers);
    return false;
}

bool X11KeyGrabs::ungrab(const Shortcut& shortcut) {
    const auto keycode = keycode_for(shortcut);
    const unsigned modifiers = x_modifiers(shortcut.modifiers);
    // The grab sits where the layout put it, which may differ from where the
    // layout puts the key now when the move was refused.
    auto held = std::ranges::find_if(grabs_, [&](const Grab& grab) {
        return grab.modifiers == modifiers &&
               (grab.shortcut == shortcut || (keycode && grab.keycode == *keycode));
    });
    if (held == grabs_.end()) return false;
    ungrab_key(held->keycode, held->modifiers);
    grabs_.erase(held);
    return true;
}

bool X11KeyGrabs::changes_layout(const XEvent& event) const {
    if (!xkb_event_type_ || event.type != *xkb_event_type_) return false;
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    switch (xkb.any.xkb_type) {
        case XkbNewKeyboardNotify:
        case XkbMapNotify:
            return true;
        case XkbStateNotify:
            return (xkb.state.changed & XkbGroupStateMask) != 0;
        default:
            return false;
    }
}

void X11KeyGrabs::follow_layout() {
    for (Grab& grab : grabs_) {
        const auto keycode = keycode_for(grab.shortcut);
        if (!keycode || *keycode == grab.keycode) continue;
        if (find_grab(*keycode, grab.modifiers) != grabs_.end()) continue;
        if (!grab_key(*keycode, grab.modifiers)) continue;
        ungrab_key(grab.keycode, grab.modifiers);
        grab.keycode = *keycode;
    }
}

std::vector<X11KeyGrabs::Grab>::iterator X11KeyGrabs::find_grab(unsigned keycode,
                                                                unsigned modifiers) {
    return std::ranges::find_if(grabs_, [&](const Grab& grab) {
        return grab.keycode == keycode && grab.modifiers == modifiers;
    });
}

void X11KeyGrabs::ungrab_key(unsigned keycode, unsigned modifiers) {
    gdk_x11_display_error_trap_push(gdk_display_);
    for (unsigned variant : kLockVariants)
        XUngrabKey(display_, keycode, modifiers | variant, root_);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_);
    XFlush(display_);
}

std::optional<ShortcutEvent> X11KeyGrabs::translate(const XEvent& event) {
    if (const auto keycode = released_keycode(event)) return release(*keycode);
    if (event.type != KeyPress || event.xkey.window != root_) return std::nullopt;
    const unsigned modifiers = event.xkey.state & kAllModifiers & ~kLockModifiers;
    auto grab = find_grab(event.xkey.keycode, modifiers);
    if (grab == grabs_.end()) return std::nullopt;
    if (std::ranges::find(keys_down_, event.xkey.keycode, &KeyDown::first) != keys_down_.end())
        return std::nullopt;  // auto-repeat of a held key
    keys_down_.emplace_back(event.xkey.keycode, grab->shortcut);
    // Before the program can end the key's grab (a shown overlay does), so
    // that the release cannot go unseen.
    if (keys_down_.size() == 1) watch_key_releases(true);
    return ShortcutEvent{grab->shortcut, KeyState::Pressed};
}

std::optional<unsigned> X11KeyGrabs::released_keycode(const XEvent& event) const {
    if (event.type == KeyRelease) return event.xkey.keycode;
    // GDK has fetched a generic event's data before any filter runs.
    const XGenericEventCookie& cookie = event.xcookie;
    if (cookie.type != GenericEvent || !xinput_opcode_ || cookie.extension != *xinput_opcode_ ||
        cookie.evtype != XI_RawKeyRelease || cookie.data == nullptr)
        return std::nullopt;
    return static_cast<const XIRawEvent*>(cookie.data)->detail;
}

std::optional<ShortcutEvent> X11KeyGrabs::release(unsigned keycode) {
    // A release the grab delivers also comes as a raw event: the second finds
    // the key up already.
    auto down = std::ranges::find(keys_down_, keycode, &KeyDown::first);
    if (down == keys_down_.end()) return std::nullopt;
    ShortcutEvent released{down->second, KeyState::Released};
    keys_down_.erase(down);
    if (keys_down_.empty()) watch_key_releases(false);
    return released;
}

}  // namespace quorvelle::linux_host

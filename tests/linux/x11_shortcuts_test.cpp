// The X11 shortcut service against the session's X server, keys sent by xdotool.
#include "platform/linux/x11_shortcuts.hpp"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/linux/x11_error_trap.hpp"
#include "platform/linux/x11_key_codes.hpp"

namespace quorvelle::linux_host {
namespace {

struct Delivered {
    Shortcut shortcut;
    KeyState state;
    bool operator==(const Delivered&) const = default;
};

void PrintTo(const Delivered& delivered, std::ostream* out) {
    *out << int(delivered.shortcut.modifiers) << "+" << delivered.shortcut.key
         << (delivered.state == KeyState::Pressed ? " pressed" : " released");
}

const Shortcut kPrint{0, "PrintScreen"};
constexpr unsigned kPrintKeycode = 107;
// A key the tests hold as well: once its press arrives, every key sent before
// it has arrived too.
const Shortcut kMarker{0, "Pause"};

// Another X client, as another program holding grabs would be.
class OtherClient {
public:
    OtherClient() : display_(XOpenDisplay(nullptr)) {}
    ~OtherClient() { XCloseDisplay(display_); }
    // True when the server granted the grab.
    bool grab(unsigned keycode, unsigned modifiers) {
        X11ErrorTrap trap(display_);
        XGrabKey(display_, keycode, modifiers, DefaultRootWindow(display_), False, GrabModeAsync,
                 GrabModeAsync);
        return trap.sync_and_take_error() == 0;
    }
    void ungrab(unsigned keycode, unsigned modifiers) {
        XUngrabKey(display_, keycode, modifiers, DefaultRootWindow(display_));
        XSync(display_, False);
    }
    // Takes the whole keyboard, as a program's menu or screen lock does.
    bool grab_keyboard() {
        return XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync,
                             GrabModeAsync, CurrentTime) == GrabSuccess;
    }
    void ungrab_keyboard() {
        XUngrabKeyboard(display_, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
};

class X11Shortcuts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

    void SetUp() override {
        // The test's thread plays the GTK main loop.
        ASSERT_TRUE(g_main_context_acquire(g_main_context_default()));
        service_ = std::make_unique<X11ShortcutService>();
        service_->set_handler([this](const Shortcut& shortcut, KeyState state) {
            delivered_.push_back({shortcut, state});
        });
        ASSERT_TRUE(service_->register_shortcut(kMarker));
    }
    void TearDown() override {
        service_.reset();
        g_main_context_release(g_main_context_default());
    }

    static void xdotool(const std::string& arguments) {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    // Runs the main loop until pred holds; false after a generous time without.
    template <class Pred>
    bool run_until(Pred pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            XSync(gdk_x11_get_default_xdisplay(), False);
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            g_usleep(2000);
        }
        return true;
    }

    // Presses the marker key and waits for its release, so everything sent
    // before has been delivered; returns what was delivered except the marker.
    std::vector<Delivered> settle() {
        xdotool("key Pause");
        const Delivered marker_released{kMarker, KeyState::Released};
        EXPECT_TRUE(run_until([&] {
            return std::ranges::find(delivered_, marker_released) != delivered_.end();
        }));
        std::vector<Delivered> others;
        for (const Delivered& delivered : delivered_)
            if (delivered.shortcut != kMarker) others.push_back(delivered);
        delivered_.clear();
        return others;
    }

    static std::vector<Delivered> press_and_release(const Shortcut& shortcut) {
        return {{shortcut, KeyState::Pressed}, {shortcut, KeyState::Released}};
    }

    // Presses Print and keeps it down; true once its press has been delivered.
    bool hold_down_print() {
        xdotool("keydown Print");
        const Delivered pressed{kPrint, KeyState::Pressed};
        return run_until([&] { return std::ranges::find(delivered_, pressed) != delivered_.end(); });
    }

    void expect_a_release_elsewhere_to_end_the_hold(const std::function<void()>& take_keyboard,
                                                    const std::function<void()>& give_back);

    std::unique_ptr<X11ShortcutService> service_;
    std::vector<Delivered> delivered_;
};

TEST_F(X11Shortcuts, APressReachesTheHandlerOnceAndItsReleaseAsReleased) {
    ASSERT_TRUE(service_->register_shortcut(kPrint));

    xdotool("key Print");

    EXPECT_EQ(settle(), press_and_release(kPrint));
}

TEST_F(X11Shortcuts, ModifiersMustMatchWhateverTheLockKeys) {
    const Shortcut shortcut{kModControl | kModShift, "KeyP"};
    ASSERT_TRUE(service_->register_shortcut(shortcut));

    for (const std::string lock : {"", "Caps_Lock", "Num_Lock"}) {
        SCOPED_TRACE("lock key: " + lock);
        if (!lock.empty()) xdotool("key " + lock);
        xdotool("key ctrl+shift+p");
        xdotool("key p ctrl+p shift+p ctrl+shift+alt+p");
        EXPECT_EQ(settle(), press_and_release(shortcut));
        if (!lock.empty()) xdotool("key " + lock);
    }
}

TEST_F(X11Shortcuts, AHeldKeyGivesOnePressDespiteAutoRepeat) {
    ASSERT_TRUE(service_->register_shortcut(kPrint));
    // Counts the server's repeats: GDK runs filters for all windows before
    // those of one window, so this one sees every press the service sees.
    int raw_presses = 0;
    auto count = [](GdkXEvent* xevent, GdkEvent*, gpointer counter) {
        auto* event = static_cast<XEvent*>(xevent);
        if (event->type == KeyPress && event->xkey.keycode == kPrintKeycode)
            ++*static_cast<int*>(counter);
        return GDK_FILTER_CONTINUE;
    };
    gdk_window_add_filter(nullptr, count, &raw_presses);

    xdotool("keydown Print");
    ASSERT_TRUE(run_until([&] { return raw_presses >= 3; })) << "the server did not repeat";
    xdotool("keyup Print");
    const auto delivered = settle();
    gdk_window_remove_filter(nullptr, count, &raw_presses);

    EXPECT_EQ(delivered, press_and_release(kPrint));
}

// The shortcut's key is held while `take_keyboard` gives the keyboard to
// another window, and released there; the hold must end all the same, or the
// key's next press would be taken for its auto-repeat. `give_back` ends the
// other window's grab.
void X11Shortcuts::expect_a_release_elsewhere_to_end_the_hold(
    const std::function<void()>& take_keyboard, const std::function<void()>& give_back) {
    ASSERT_TRUE(service_->register_shortcut(kPrint));
    ASSERT_TRUE(hold_down_print());

    take_keyboard();
    xdotool("keyup Print");
    const Delivered released{kPrint, KeyState::Released};
    EXPECT_TRUE(run_until([&] { return std::ranges::find(delivered_, released) != delivered_.end(); }));
    give_back();
    delivered_.clear();

    xdotool("key Print");
    EXPECT_EQ(settle(), press_and_release(kPrint));
}

TEST_F(X11Shortcuts, AReleaseInAnotherWindowOfTheProgramEndsTheHold) {
    // The window grabs the keyboard through the core protocol, which takes the
    // shortcut's key grab over (the client holds both).
    Display* display = gdk_x11_get_default_xdisplay();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect, &attributes);
    expect_a_release_elsewhere_to_end_the_hold(
        [&] {
            XMapWindow(display, window);
            XSync(display, False);
            ASSERT_EQ(XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime),
                      GrabSuccess);
        },
        [&] {
            XUngrabKeyboard(display, CurrentTime);
            XDestroyWindow(display, window);
            XSync(display, False);
        });
}

TEST_F(X11Shortcuts, AReleaseInAnotherProgramsWindowEndsTheHold) {
    // The program ends the shortcut's key grab itself, as a shown overlay does,
    // and another program takes the keyboard: the release reaches only it.
    OtherClient other;
    expect_a_release_elsewhere_to_end_the_hold(
        [&] {
            XUngrabKeyboard(gdk_x11_get_default_xdisplay(), CurrentTime);
            XSync(gdk_x11_get_default_xdisplay(), False);
            ASSERT_TRUE(other.grab_keyboard());
        },
        [&] { other.ungrab_keyboard(); });
}

// Whether this connection asks for key releases typed anywhere.
bool follows_key_releases() {
    Display* display = gdk_x11_get_default_xdisplay();
    int count = 0;
    XIEventMask* masks = XIGetSelectedEvents(display, DefaultRootWindow(display), &count);
    bool follows = false;
    for (int i = 0; i < count; ++i)
        follows |= masks[i].mask_len > 0 && XIMaskIsSet(masks[i].mask, XI_RawKeyRelease);
    XFree(masks);
    return follows;
}

TEST_F(X11Shortcuts, KeysTypedElsewhereAreFollowedOnlyWhileAShortcutKeyIsDown) {
    ASSERT_TRUE(service_->register_shortcut(kPrint));
    EXPECT_FALSE(follows_key_releases());
    ASSERT_TRUE(hold_down_print());
    EXPECT_TRUE(follows_key_releases());
    xdotool("keyup Print");
    settle();
    EXPECT_FALSE(follows_key_releases());
}

TEST_F(X11Shortcuts, ACombinationAnotherClientHoldsIsRefusedAndLeavesNoGrabBehind) {
    OtherClient other;
    ASSERT_TRUE(other.grab(kPrintKeycode, 0));

    EXPECT_FALSE(service_->register_shortcut(kPrint));

    // The variants with Caps Lock and Num Lock were released again.
    OtherClient third;
    EXPECT_TRUE(third.grab(kPrintKeycode, LockMask | Mod2Mask));
    third.ungrab(kPrintKeycode, LockMask | Mod2Mask);
    other.ungrab(kPrintKeycode, 0);
    EXPECT_TRUE(service_->register_shortcut(kPrint));
    xdotool("key Print");
    EXPECT_EQ(settle(), press_and_release(kPrint));
}

TEST_F(X11Shortcuts, ACombinationThisProgramHoldsIsRefused) {
    ASSERT_TRUE(service_->register_shortcut(kPrint));
    EXPECT_FALSE(service_->register_shortcut(kPrint));
    // Two names of one physical key are one combination.
    ASSERT_TRUE(service_->register_shortcut({kModAlt, "Lang3"}));
    EXPECT_FALSE(service_->register_shortcut({kModAlt, "Katakana"}));
    // Other modifiers make another combination.
    EXPECT_TRUE(service_->register_shortcut({kModSuper, "PrintScreen"}));
}

TEST_F(X11Shortcuts, AnUnregisteredKeyNoLongerReachesTheHandlerAndIsFreeForOthers) {
    ASSERT_TRUE(service_->register_shortcut(kPrint));

    EXPECT_TRUE(service_->unregister_shortcut(kPrint));
    EXPECT_FALSE(service_->unregister_shortcut(kPrint));
    xdotool("key Print");

    EXPECT_EQ(settle(), std::vector<Delivered>{});
    OtherClient other;
    EXPECT_TRUE(other.grab(kPrintKeycode, 0));
    other.ungrab(kPrintKeycode, 0);
}

TEST_F(X11Shortcuts, KeysWithoutAnXKeycodeAreRefused) {
    for (const char* key : {"F25", "Fn", "MicrophoneMuteToggle", "Unidentified",
                            "NumpadMemoryAdd", "ZoomToggle", "NoSuchKey"}) {
        EXPECT_FALSE(service_->register_shortcut({0, key})) << key;
    }
}

TEST_F(X11Shortcuts, ARegistrationFromAnotherThreadRunsOnTheMainLoop) {
    auto registered = std::async(std::launch::async, [&] {
        return service_->register_shortcut(kPrint);
    });
    ASSERT_TRUE(run_until([&] {
        return registered.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_TRUE(registered.get());

    xdotool("key Print");
    EXPECT_EQ(settle(), press_and_release(kPrint));
}

// A letter shortcut sits on the key that types the letter in the layout in
// force; xdotool types by symbol, so it presses the key of that layout.
class X11ShortcutsLayouts : public X11Shortcuts {
protected:
    void TearDown() override {
        X11Shortcuts::TearDown();
        EXPECT_EQ(std::system("setxkbmap us"), 0);
    }
    static void use_layout(const std::string& layout) {
        ASSERT_EQ(std::system(("setxkbmap " + layout).c_str()), 0) << layout;
    }
};

TEST_F(X11ShortcutsLayouts, ALetterIsGrabbedOnTheKeyThatTypesIt) {
    struct Case {
        const char* layout;
        Shortcut shortcut;
        const char* fires;
        const char* silent;
    };
    const Case cases[] = {
        // German swaps Y and Z, French A and Q, against the US positions.
        {"de", {kModControl | kModShift, "KeyZ"}, "ctrl+shift+z", "ctrl+shift+y"},
        {"fr", {kModControl, "KeyA"}, "ctrl+a", "ctrl+q"},
        // No Russian key types a Latin letter: the physical key Z, which types я.
        {"ru", {kModControl, "KeyZ"}, "ctrl+Cyrillic_ya", "ctrl+Cyrillic_che"},
        // Keys other than letters stay physical: French types & on Digit1.
        {"fr", {kModControl, "Digit1"}, "ctrl+ampersand", "ctrl+eacute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.shortcut.key);
        use_layout(c.layout);
        ASSERT_TRUE(service_->register_shortcut(c.shortcut));
        xdotool(std::string("key ") + c.silent);
        EXPECT_EQ(settle(), std::vector<Delivered>{});
        xdotool(std::string("key ") + c.fires);
        EXPECT_EQ(settle(), press_and_release(c.shortcut));
        EXPECT_TRUE(service_->unregister_shortcut(c.shortcut));
    }
}

TEST_F(X11ShortcutsLayouts, TheGrabFollowsALayoutChange) {
    const Shortcut redo{kModControl | kModShift, "KeyZ"};
    ASSERT_TRUE(service_->register_shortcut(redo));

    use_layout("de");
    settle();  // the layout change has reached the service
    xdotool("key ctrl+shift+y");
    EXPECT_EQ(settle(), std::vector<Delivered>{});
    xdotool("key ctrl+shift+z");
    EXPECT_EQ(settle(), press_and_release(redo));

    use_layout("us");
    settle();
    xdotool("key ctrl+shift+z");
    EXPECT_EQ(settle(), press_and_release(redo));
    // It can be dropped wherever the layout moved it.
    EXPECT_TRUE(service_->unregister_shortcut(redo));
    xdotool("key ctrl+shift+z");
    EXPECT_EQ(settle(), std::vector<Delivered>{});
}

// Presses and releases the physical keys in order, then releases them in reverse.
void press_physical(std::initializer_list<const char*> keys) {
    Display* display = XOpenDisplay(nullptr);
    for (const char* key : keys) XTestFakeKeyEvent(display, *x_keycode_for_key(key), True, 0);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        XTestFakeKeyEvent(display, *x_keycode_for_key(*key), False, 0);
    XSync(display, False);
    XCloseDisplay(display);
}

TEST_F(X11ShortcutsLayouts, TheGrabFollowsASwitchOfLayoutGroup) {
    use_layout("-layout us,de");
    const Shortcut redo{kModControl | kModShift, "KeyZ"};
    ASSERT_TRUE(service_->register_shortcut(redo));
    Display* display = gdk_x11_get_default_xdisplay();

    for (const auto& [group, fires, silent] :
         {std::tuple{1, "KeyY", "KeyZ"}, std::tuple{0, "KeyZ", "KeyY"}}) {
        SCOPED_TRACE("group " + std::to_string(group));
        XkbLockGroup(display, XkbUseCoreKbd, group);
        settle();
        press_physical({"ControlLeft", "ShiftLeft", silent});
        EXPECT_EQ(settle(), std::vector<Delivered>{});
        press_physical({"ControlLeft", "ShiftLeft", fires});
        EXPECT_EQ(settle(), press_and_release(redo));
    }
}

}  // namespace
}  // namespace quorvelle::linux_host

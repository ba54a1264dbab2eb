// The X11 shortcut service against the session's X server, keys sent by xdotool.
#include "platform/linux/x11_shortcuts.hpp"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/x11_error_trap.hpp"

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

// The key is the physical key, whatever the layout: with a French layout the
// key that types "q" is the one a US layout calls A.
class X11ShortcutsFrenchLayout : public X11Shortcuts {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("setxkbmap fr"), 0);
        X11Shortcuts::SetUp();
    }
    void TearDown() override {
        X11Shortcuts::TearDown();
        EXPECT_EQ(std::system("setxkbmap us"), 0);
    }
};

TEST_F(X11ShortcutsFrenchLayout, TheShortcutFollowsThePhysicalKey) {
    const Shortcut key_a{kModControl, "KeyA"};
    ASSERT_TRUE(service_->register_shortcut(key_a));

    xdotool("key ctrl+a");
    EXPECT_EQ(settle(), std::vector<Delivered>{});
    xdotool("key ctrl+q");
    EXPECT_EQ(settle(), press_and_release(key_a));
}

}  // namespace
}  // namespace quorvelle::linux_host

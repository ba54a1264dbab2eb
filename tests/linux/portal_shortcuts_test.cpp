// The global shortcuts portal service against a fake portal
// (tests/support/fake_global_shortcuts_portal.py) on a private bus: what it
// asks the portal, and which activations reach the handler.
#include "platform/linux/portal_shortcuts.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/main_loop.hpp"
#include "platform/linux/portal_shortcut_trigger.hpp"
#include "support/desktop_main_loop.hpp"
#include "support/desktop_processes.hpp"

namespace quorvelle::linux_host {
namespace {

// Checks how shortcuts are written as portal triggers, then runs the shortcut service against a
// fake portal on a bus started for each test. with_portal drives the fixture: start brings up the
// bus, the connection, the fake and the service in that order, the body runs beside the main loop,
// and the service is destroyed on the loop at the end. A body reads the requests the fake recorded
// through calls and bound_session, and fires activations with trigger. The handler collects what
// gets through in events_, which events_through waits on.
const Shortcut kCtrlShiftA{kModControl | kModShift, "KeyA"};
const Shortcut kPrint{0, "PrintScreen"};

TEST(PortalShortcutTrigger, WritesModifiersAndXkbKeyNames) {
    // Modifiers come out in the order CTRL, SHIFT, ALT, LOGO, joined by "+" before the key. The
    // letter stays lower case even with SHIFT: KeyA with Control and Shift gives "CTRL+SHIFT+a". A
    // key without a usable name gives no trigger at all, not a partial one.
    const std::pair<Shortcut, std::optional<std::string>> cases[] = {
        {kPrint, "Print"},
        {kCtrlShiftA, "CTRL+SHIFT+a"},
        {{kModAlt | kModSuper, "Digit7"}, "ALT+LOGO+7"},
        {{kModControl, "F12"}, "CTRL+F12"},
        {{0, "ArrowLeft"}, "Left"},
        {{kModShift, "F25"}, std::nullopt},         // no such key in XKB's names
        {{kModShift, "IntlBackslash"}, std::nullopt},  // no name that does not depend on the layout
    };
    for (const auto& [shortcut, trigger] : cases) {
        SCOPED_TRACE(shortcut.key);
        EXPECT_EQ(portal_trigger(shortcut), trigger);
    }
}

// A private bus with the fake portal on it, and the service talking to it.
class PortalShortcuts : public ::testing::Test {
protected:
    void start(bool refuse_bind) {
        bus_daemon_ = std::make_unique<testing::WatchedProcess>(
            std::vector<std::string>{"dbus-daemon", "--config-file=" QUORVELLE_TESTS_DIR "/support/bare-session-bus.conf",
                                     "--nofork", "--print-address=1"});
        // The newline marks the whole address as printed. It also guarantees that the find below
        // succeeds, as erase throws when given npos.
        ASSERT_TRUE(bus_daemon_->wait_for_output("\n"));
        std::string address = bus_daemon_->output();
        address.erase(address.find('\n'));
        GError* error = nullptr;
        // A connection of its own to the private bus, so the desktop's session bus plays no part.
        // The message bus flag makes GIO register with the daemon, without which no calls could be
        // routed by name.
        bus_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_NE(bus_, nullptr) << error->message;
        // Asked before the fake starts and again after its "ready", so that the answer is seen to
        // change with the portal's presence.
        ASSERT_FALSE(PortalShortcutService::offered(bus_)) << "no portal on the bus yet";
        std::vector<std::string> fake{"env", "DBUS_SESSION_BUS_ADDRESS=" + address, "/usr/bin/python3",
                                      QUORVELLE_TESTS_DIR "/support/fake_global_shortcuts_portal.py"};
        if (refuse_bind) fake.push_back("--refuse-bind");
        portal_ = std::make_unique<testing::WatchedProcess>(fake);
        ASSERT_TRUE(portal_->wait_for_output("ready\n")) << portal_->output();

        ASSERT_TRUE(PortalShortcutService::offered(bus_));
        // The service is made on the main loop and with_portal destroys it there too. The test
        // body reads events_ from beside the loop, so the handler takes the mutex before adding to
        // it.
        run_on_main_loop([this] {
            service_ = std::make_unique<PortalShortcutService>(bus_);
            service_->set_handler([this](const Shortcut& shortcut, KeyState state) {
                std::lock_guard lock(mutex_);
                events_.emplace_back(shortcut, state);
            });
        });
    }

    // Runs `body` beside the main loop with the service talking to the fake
    // portal, refusing every binding when asked to.
    void with_portal(bool refuse_bind, const std::function<void()>& body) {
        testing::run_beside_main_loop([&] {
            start(refuse_bind);
            // A failed ASSERT in start merely returns from start, so the body has to be skipped
            // here. The reset below still runs and does nothing if no service was made.
            if (!HasFatalFailure()) body();
            run_on_main_loop([this] { service_.reset(); });
        });
    }

    void TearDown() override {
        // Still null when start failed before connecting. By now with_portal has already dropped
        // the service that was given this connection.
        if (bus_ != nullptr) g_object_unref(bus_);
    }

    std::vector<std::string> calls() {
        GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.portal.Desktop", "/org/quorvelle/test",
                                                      "org.quorvelle.test.FakeGlobalShortcuts", "Calls", nullptr,
                                                      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                      nullptr);
        std::vector<std::string> found;
        // A failed call gives an empty list, so the comparison in the test fails instead of the
        // process crashing.
        if (reply == nullptr) return found;
        GVariantIter* iter = nullptr;
        const gchar* call = nullptr;
        // "&s" lends pointers into the reply, so each string is copied into the vector before the
        // reply is released.
        g_variant_get(reply, "(as)", &iter);
        while (g_variant_iter_next(iter, "&s", &call)) found.emplace_back(call);
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return found;
    }

    // The session the n-th binding was made in, from the fake's record.
    std::string bound_session(std::size_t n) {
        std::size_t seen = 0;
        for (const std::string& call : calls()) {
            // A record reads "BindShortcuts session id trigger", and its prefix is 14 characters
            // long, so the session runs from there to the next space. The count goes up on binding
            // records alone: n = 1 skips the first binding and returns the second. With too few
            // bindings the result is empty.
            if (call.rfind("BindShortcuts ", 0) == 0 && seen++ == n) {
                return call.substr(14, call.find(' ', 14) - 14);
            }
        }
        return "";
    }

    // The session travels as a D-Bus object path, which an empty string is not, so the binding
    // must exist first. A reply shows that the fake took the request, not that the handler has
    // run; use events_through for that.
    void trigger(const std::string& session, const char* id, bool pressed) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.portal.Desktop", "/org/quorvelle/test", "org.quorvelle.test.FakeGlobalShortcuts",
            "Trigger", g_variant_new("(osb)", session.c_str(), id, pressed), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
    }

    // Waits until `last` arrived; then every event so far. The portal's signals
    // arrive in order, so one the handler should not have had shows up before it.
    std::vector<std::pair<Shortcut, KeyState>> events_through(const std::pair<Shortcut, KeyState>& last) {
        // Gives up after 200 waits of 50 ms, about 10 seconds, and returns what did arrive so that
        // the caller's comparison shows the difference. `last` must differ from the newest event
        // already held, or this returns at once. The lock is released before each sleep to let the
        // handler in.
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(mutex_);
                if (!events_.empty() && events_.back() == last) return events_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::lock_guard lock(mutex_);
        return events_;
    }

    std::unique_ptr<testing::WatchedProcess> bus_daemon_, portal_;
    GDBusConnection* bus_ = nullptr;
    std::unique_ptr<PortalShortcutService> service_;
    std::mutex mutex_;
    std::vector<std::pair<Shortcut, KeyState>> events_;
};

using Events = std::vector<std::pair<Shortcut, KeyState>>;

TEST_F(PortalShortcuts, BindsTheShortcutAndDeliversItsPressesAndReleases) {
    with_portal(false, [this] {
        ASSERT_TRUE(service_->register_shortcut(kCtrlShiftA));
        const std::string session = bound_session(0);
        ASSERT_FALSE(session.empty());
        EXPECT_EQ(calls(), (std::vector<std::string>{"CreateSession",
                                                     "BindShortcuts " + session + " capture CTRL+SHIFT+a"}));
        EXPECT_FALSE(service_->register_shortcut(kCtrlShiftA)) << "already bound";

        trigger(session, "something-else", true);  // not the program's shortcut: ignored
        trigger(session, "capture", true);
        trigger(session, "capture", false);
        EXPECT_EQ(events_through({kCtrlShiftA, KeyState::Released}),
                  (Events{{kCtrlShiftA, KeyState::Pressed}, {kCtrlShiftA, KeyState::Released}}));
    });
}

TEST_F(PortalShortcuts, ANewShortcutGetsANewSessionAndTheOldOneEnds) {
    with_portal(false, [this] {
        ASSERT_TRUE(service_->register_shortcut(kCtrlShiftA));
        ASSERT_TRUE(service_->register_shortcut(kPrint));  // how the program changes its shortcut
        EXPECT_FALSE(service_->unregister_shortcut(kCtrlShiftA)) << "already replaced";
        const std::string first = bound_session(0), second = bound_session(1);
        ASSERT_NE(first, second);
        // The new session is bound before the old one is closed. The exact list also shows that
        // the refused unregistering above sent the portal nothing.
        EXPECT_EQ(calls(), (std::vector<std::string>{"CreateSession", "BindShortcuts " + first + " capture CTRL+SHIFT+a",
                                                     "CreateSession", "BindShortcuts " + second + " capture Print",
                                                     "Close " + first}));

        // Both sessions use the id "capture", so the session alone tells them apart. The states
        // differ so that a leaked event would show as an extra Pressed.
        trigger(first, "capture", true);  // the ended session's: ignored
        trigger(second, "capture", false);
        EXPECT_EQ(events_through({kPrint, KeyState::Released}), (Events{{kPrint, KeyState::Released}}));

        EXPECT_TRUE(service_->unregister_shortcut(kPrint));
        EXPECT_EQ(calls().back(), "Close " + second);
        trigger(second, "capture", true);  // after unregistering: ignored
        ASSERT_TRUE(service_->register_shortcut(kCtrlShiftA));
        // The third binding, hence index 2. events_ is never cleared, so the Print release from
        // before stays first in the expected list.
        trigger(bound_session(2), "capture", false);
        EXPECT_EQ(events_through({kCtrlShiftA, KeyState::Released}),
                  (Events{{kPrint, KeyState::Released}, {kCtrlShiftA, KeyState::Released}}));
    });
}

TEST_F(PortalShortcuts, ABindingTheUserDeclinesIsRefusedAndItsSessionEnds) {
    with_portal(true, [this] {
        // Exactly one binding request is expected, so a refusal is not retried, and the session
        // already created for it must still be closed.
        EXPECT_FALSE(service_->register_shortcut(kPrint));
        const std::string session = bound_session(0);
        EXPECT_EQ(calls(), (std::vector<std::string>{"CreateSession", "BindShortcuts " + session + " capture Print",
                                                     "Close " + session}));
    });
}

}  // namespace
}  // namespace quorvelle::linux_host

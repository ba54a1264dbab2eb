// The tray without a StatusNotifierWatcher: an X11 system-tray icon, embedded by
// a tray manager and clicked with real pointer input.
#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/sni_tray.hpp"
#include "tray_test_support.hpp"
#include "tray_test_tray_manager.hpp"

namespace {

using quorvelle::ButtonState;
using quorvelle::MouseButton;
using quorvelle::TrayEventKind;
using quorvelle::TrayIconEvent;
using quorvelle::linux_host::SniTrayService;
using tray_test::Recorder;
using tray_test::run_until;
using tray_test::TestTrayManager;

std::vector<std::vector<std::uint8_t>> icon_files() {
    return {tray_test::solid_png(16, 0xff8d48ff), tray_test::solid_png(48, 0xff8d48ff)};
}

// Builds text such as "Click/Left/Down Click/Left/Up " for failure messages. The enum values index
// the two name tables, so the names must stay in the order of the enumerators, and a new
// enumerator needs an entry at its place.
std::string describe(const std::vector<TrayIconEvent>& events) {
    static const char* kinds[] = {"Click", "DoubleClick", "Enter", "Move", "Leave"};
    static const char* buttons[] = {"Left", "Right", "Middle"};
    std::string text;
    for (const auto& e : events) {
        text += std::string(kinds[int(e.kind)]) + "/" + buttons[int(e.button)] + "/" +
                (e.state == ButtonState::Down ? "Down" : "Up") + " ";
    }
    return text;
}

class TrayFallback : public ::testing::Test {
protected:
    // A fatal failure inside init_gtk() returns only from that function; the wrapper makes it end
    // SetUp too, and gtest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(tray_test::init_gtk()); }

    void create_tray() {
        tray_ = std::make_unique<SniTrayService>(icon_files());
        const auto created = tray_->create(recorder_.icon());
        ASSERT_TRUE(created.ok()) << created.failure().description;
    }

    // The tray manager first, then the icon, docked into it.
    void create_docked_tray() {
        manager_ = std::make_unique<TestTrayManager>();
        ASSERT_TRUE(manager_->running());
        create_tray();
        ASSERT_TRUE(run_until([&] { return manager_->docked() == 1; }));
        // Let the icon settle into its new size and place.
        tray_test::settle();
    }

    void TearDown() override {
        // The icon goes while its tray manager still exists, then the manager. Settling afterwards
        // lets the loop deal with what both leave behind before the next test begins.
        tray_.reset();
        manager_.reset();
        tray_test::settle();
    }

    Recorder recorder_;
    std::unique_ptr<TestTrayManager> manager_;
    std::unique_ptr<SniTrayService> tray_;
};

TEST_F(TrayFallback, IconDocksOnceATrayManagerAppears) {
    create_tray();
    // Gives the icon time to find that there is no tray manager, so the docking below has to come
    // from noticing one arrive later.
    tray_test::settle();
    manager_ = std::make_unique<TestTrayManager>();
    EXPECT_TRUE(run_until([&] { return manager_->docked() == 1; }));
    // Checked again after a pause, so an icon that docks a second time would fail.
    tray_test::settle();
    EXPECT_EQ(manager_->docked(), 1);
}

TEST_F(TrayFallback, ClicksAreReportedWithButtonAndState) {
    create_docked_tray();
    using E = TrayIconEvent;
    constexpr auto Click = TrayEventKind::Click;
    // The double click expects five events, not four: GTK delivers the second press as an ordinary
    // press and then adds a double-press event before the release.
    const struct {
        const char* name;
        std::vector<std::string> actions;
        std::vector<E> expected;
    } cases[] = {
        {"left click", {"click", "1"}, {{Click, MouseButton::Left, ButtonState::Down}, {Click, MouseButton::Left, ButtonState::Up}}},
        {"middle click", {"click", "2"}, {{Click, MouseButton::Middle, ButtonState::Down}, {Click, MouseButton::Middle, ButtonState::Up}}},
        {"left press held", {"mousedown", "1"}, {{Click, MouseButton::Left, ButtonState::Down}}},
        {"double click",
         {"click", "--repeat", "2", "--delay", "30", "1"},
         {{Click, MouseButton::Left, ButtonState::Down},
          {Click, MouseButton::Left, ButtonState::Up},
          {Click, MouseButton::Left, ButtonState::Down},
          {TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Down},
          {Click, MouseButton::Left, ButtonState::Up}}},
    };
    // The wait between cases is derived from this setting: with 400 ms it lasts 500 ms. Its
    // condition is always false, so the main loop turns for the whole time.
    gint double_click_ms = 0;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_click_ms, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Apart by more than the double-click time, so cases do not pair up.
        run_until([] { return false; }, std::chrono::milliseconds(double_click_ms + 100));
        recorder_.icon_events.clear();
        const auto clicked = tray_test::pointer_at(manager_->icon_centre(), c.actions);
        ASSERT_EQ(clicked.exit_status, 0) << clicked.err;
        // The result is not checked here, because after a timeout the size assertion below fails
        // and prints what did arrive. Settling first gives surplus events time to come in, so too
        // many fail as well as too few.
        run_until([&] { return recorder_.icon_events.size() >= c.expected.size(); });
        tray_test::settle();
        ASSERT_EQ(recorder_.icon_events.size(), c.expected.size()) << describe(recorder_.icon_events);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_TRUE(tray_test::same_event(recorder_.icon_events[i], c.expected[i]))
                << i << ": " << describe(recorder_.icon_events);
        }
        // Releases the button that this case holds down, so that the next one does not start with
        // it pressed. Waiting for the release event, the second after the press, makes it arrive
        // before the next case clears the list.
        if (c.actions[0] == "mousedown") {
            tray_test::run_tool({"xdotool", "mouseup", "1"});
            run_until([&] { return recorder_.icon_events.size() == c.expected.size() + 1; });
        }
    }
    // None of the left and middle clicks above may have chosen a menu item.
    EXPECT_TRUE(recorder_.menu_ids.empty());
}

TEST_F(TrayFallback, RightClickOpensTheMenuAndItsItemsReportTheirIds) {
    create_docked_tray();
    const struct {
        const char* label;
        const char* id;
    } cases[] = {
        {"Abrir Quorvelle Print", "open"},
        {"Capturar tela", "capture"},
        {"Sair", "quit"},
    };
    // Choosing an item closes the menu, so each round opens it again. Items are found by label, so
    // the order of the cases need not follow the order in the menu.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        recorder_.menu_ids.clear();
        recorder_.icon_events.clear();
        const auto opened = tray_test::pointer_at(manager_->icon_centre(), {"click", "3"});
        ASSERT_EQ(opened.exit_status, 0) << opened.err;
        ASSERT_TRUE(run_until([] { return tray_test::open_popup_menu() != nullptr; }));
        GtkMenu* menu = tray_test::open_popup_menu();
        EXPECT_EQ(tray_test::menu_labels(menu),
                  (std::vector<std::string>{"Capturar tela", "Abrir Quorvelle Print", "---", "Sair"}));
        // Opening the menu must not swallow the press. Only the first event is checked, so the
        // test does not depend on whether the release reaches the icon once the menu is up.
        ASSERT_FALSE(recorder_.icon_events.empty());
        EXPECT_TRUE(tray_test::same_event(recorder_.icon_events[0],
                                          {TrayEventKind::Click, MouseButton::Right, ButtonState::Down}));

        GtkWidget* item = tray_test::menu_item_labelled(menu, c.label);
        ASSERT_NE(item, nullptr);
        // The item's place on the screen is used for the click, so it has to be mapped and at rest
        // first.
        ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(item); }));
        tray_test::settle();
        const auto chosen = tray_test::pointer_at(tray_test::screen_centre(item), {"click", "1"});
        ASSERT_EQ(chosen.exit_status, 0) << chosen.err;
        ASSERT_TRUE(run_until([&] { return !recorder_.menu_ids.empty(); }));
        // Compares the whole list, so an id reported twice would fail.
        EXPECT_EQ(recorder_.menu_ids, std::vector<std::string>{c.id});
        // The menu has to be gone before the next round, or its wait for an open menu would be met
        // by this one.
        EXPECT_TRUE(run_until([] { return tray_test::open_popup_menu() == nullptr; }));
    }
}

TEST_F(TrayFallback, GivesWayToAWatcherAndComesBackWhenItLeaves) {
    create_docked_tray();
    // Started after the icon has docked, so the tray has to notice the watcher while running and
    // move its item over to it.
    auto watcher = std::make_unique<tray_test::WatcherProcess>();
    ASSERT_TRUE(watcher->ready());
    EXPECT_TRUE(tray_test::watcher_json({"wait-item"}).is_string());
    EXPECT_TRUE(run_until([&] { return manager_->undocked() == 1; }));

    watcher.reset();
    // The count of dockings adds up over the manager's life: one from the start and one for the
    // return, hence 2.
    EXPECT_TRUE(run_until([&] { return manager_->docked() == 2; }));
}

TEST_F(TrayFallback, ShowsWhenTheWatcherRefusesTheItem) {
    // Running before the tray is created, so the refusal meets the tray's first attempt to
    // register. Docking inside create_docked_tray() is then the main check, and the zero below
    // shows that the icon also stays.
    tray_test::WatcherProcess refusing({"--refuse"});
    ASSERT_TRUE(refusing.ready());
    create_docked_tray();
    tray_test::settle();
    EXPECT_EQ(manager_->undocked(), 0);
    EXPECT_TRUE(tray_test::watcher_json({"items"}).empty());
}

TEST_F(TrayFallback, RemoveTakesTheIconOutOfTheTrayAtOnce) {
    create_docked_tray();
    // The service itself stays alive here, so the icon has to leave because of remove() and not
    // through destruction. TearDown destroys the service afterwards, so that must also work once
    // the icon is gone.
    tray_->remove();
    EXPECT_TRUE(run_until([&] { return manager_->undocked() == 1; }));
}

}  // namespace

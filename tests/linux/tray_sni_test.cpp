// The tray as a StatusNotifierItem, seen from a StatusNotifierWatcher on the
// session bus the way a panel sees it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/sni_tray.hpp"
#include "tray_test_support.hpp"

namespace {

using quorvelle::ButtonState;
using quorvelle::MouseButton;
using quorvelle::TrayEventKind;
using quorvelle::TrayIconEvent;
using quorvelle::linux_host::SniTrayService;
using tray_test::Recorder;
using tray_test::run_until;
using tray_test::watcher_client;
using tray_test::watcher_json;

// Icon files in no particular order; the colour is RGBA 0x11223380.
std::vector<std::vector<std::uint8_t>> icon_files() {
    // The 16-pixel file comes second here, while the registration test expects 16, 32, 64, so a
    // tray that kept the given order would fail there.
    return {tray_test::solid_png(32, 0x11223380), tray_test::solid_png(16, 0x11223380),
            tray_test::solid_png(64, 0x11223380)};
}

// Gives each test its own watcher process and a tray created against it. The watcher must be ready
// before the tray is created, and the tray goes first at the end, while the watcher still serves.
class TraySni : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT inside a helper only leaves the helper; this wrapper makes SetUp stop as well
        // when there is no display.
        ASSERT_NO_FATAL_FAILURE(tray_test::init_gtk());
        watcher_ = std::make_unique<tray_test::WatcherProcess>();
        ASSERT_TRUE(watcher_->ready()) << "the test watcher did not start";
        tray_ = std::make_unique<SniTrayService>(icon_files());
        const auto created = tray_->create(recorder_.icon());
        ASSERT_TRUE(created.ok()) << created.failure().description;
    }
    void TearDown() override {
        // TearDown also runs after SetUp stopped early, when either pointer may still be null;
        // reset() accepts that.
        tray_.reset();
        watcher_.reset();
    }

    // The callbacks from icon() hold this object's address, so it is declared before tray_ and
    // destroyed after it.
    Recorder recorder_;
    std::unique_ptr<tray_test::WatcherProcess> watcher_;
    std::unique_ptr<SniTrayService> tray_;
};

TEST_F(TraySni, RegistersWithTheWatcherShowingIconAndTooltip) {
    // The client is a separate process, and watcher_json keeps this process's main loop running
    // meanwhile, so the tray can answer on the bus. A failed client gives null JSON, hence the
    // string check before get().
    const auto address = watcher_json({"wait-item"});
    ASSERT_TRUE(address.is_string());
    EXPECT_TRUE(address.get<std::string>().starts_with("org.kde.StatusNotifierItem-")) << address;

    const auto props = watcher_json({"properties"});
    EXPECT_EQ(props["Category"], "ApplicationStatus");
    EXPECT_EQ(props["Status"], "Active");
    EXPECT_EQ(props["Title"], "Quorvelle Print");
    EXPECT_FALSE(props["Id"].get<std::string>().empty());
    EXPECT_EQ(props["ItemIsMenu"], false);
    EXPECT_EQ(props["Menu"], "/MenuBar");
    // The fields are icon name, icon pixmaps, title and text: the tooltip travels as the title and
    // the rest stays empty.
    EXPECT_EQ(props["ToolTip"], nlohmann::json::parse(R"(["", [], "Quorvelle Print", ""])"));

    // Every size, smallest first, ARGB in network byte order.
    const auto pixmaps = props["IconPixmap"];
    ASSERT_EQ(pixmaps.size(), 3u);
    const int sizes[] = {16, 32, 64};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(pixmaps[i]["width"], sizes[i]);
        EXPECT_EQ(pixmaps[i]["height"], sizes[i]);
        // Four bytes a pixel with no row padding: 16 x 16 gives 1024.
        EXPECT_EQ(pixmaps[i]["length"], sizes[i] * sizes[i] * 4);
        // 0x11223380 is red 17, green 34, blue 51, alpha 128. Alpha moves to the front and the
        // colours stay unmultiplied by it.
        EXPECT_EQ(pixmaps[i]["first_pixel"], nlohmann::json::parse("[128, 17, 34, 51]"));
    }
}

TEST_F(TraySni, MenuLayoutHasTheFourEntriesInOrder) {
    const auto layout = watcher_json({"layout"});
    ASSERT_EQ(layout.size(), 4u) << layout;
    const struct {
        const char* type;
        const char* label;
    } expected[] = {
        {"standard", "Capturar tela"},
        {"standard", "Abrir Quorvelle Print"},
        {"separator", ""},
        {"standard", "Sair"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout[i]["type"], expected[i].type);
        EXPECT_EQ(layout[i]["label"], expected[i].label);
        EXPECT_EQ(layout[i]["enabled"], true);
        EXPECT_EQ(layout[i]["visible"], true);
        EXPECT_EQ(layout[i]["toggle-type"], "");
        EXPECT_TRUE(layout[i]["shortcut"].empty());
        EXPECT_TRUE(layout[i]["children"].empty());
    }
}

TEST_F(TraySni, ClickingAMenuEntryReportsItsId) {
    // The order differs from the menu's, so an id that merely followed the order of clicks would
    // not match.
    const struct {
        const char* label;
        const char* id;
    } cases[] = {
        {"Sair", "quit"},
        {"Capturar tela", "capture"},
        {"Abrir Quorvelle Print", "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this the wait below would end at once on the previous case's id.
        recorder_.menu_ids.clear();
        const auto clicked = watcher_client({"click", c.label});
        ASSERT_EQ(clicked.exit_status, 0) << clicked.err;
        ASSERT_TRUE(run_until([&] { return !recorder_.menu_ids.empty(); }));
        // The wait ends at the first id; another 200 ms of main loop lets a duplicate arrive and
        // break the one-element comparison.
        tray_test::settle();
        EXPECT_EQ(recorder_.menu_ids, std::vector<std::string>{c.id});
    }
    EXPECT_TRUE(recorder_.icon_events.empty());
}

TEST_F(TraySni, ItemMethodsReportClicksOfTheirButton) {
    const struct {
        const char* command;
        MouseButton button;
    } cases[] = {
        {"activate", MouseButton::Left},
        {"secondary-activate", MouseButton::Middle},
        {"context-menu", MouseButton::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        recorder_.icon_events.clear();
        const auto called = watcher_client({c.command, "10", "10"});
        ASSERT_EQ(called.exit_status, 0) << called.err;
        ASSERT_TRUE(run_until([&] { return !recorder_.icon_events.empty(); }));
        tray_test::settle();
        ASSERT_EQ(recorder_.icon_events.size(), 1u);
        // Each call must arrive as one Click with state Up, with no separate Down event.
        EXPECT_TRUE(tray_test::same_event(recorder_.icon_events[0],
                                          TrayIconEvent{TrayEventKind::Click, c.button, ButtonState::Up}));
    }
    EXPECT_TRUE(recorder_.menu_ids.empty());
}

TEST_F(TraySni, ContextMenuOpensTheMenuAtThePanelsPoint) {
    const auto called = watcher_client({"context-menu", "300", "200"});
    ASSERT_EQ(called.exit_status, 0) << called.err;
    // The client's return does not mean the menu is on screen yet, so wait for a mapped popup
    // window.
    ASSERT_TRUE(run_until([] { return tray_test::open_popup_menu() != nullptr; }));
    GtkMenu* menu = tray_test::open_popup_menu();
    EXPECT_EQ(tray_test::menu_labels(menu),
              (std::vector<std::string>{"Capturar tela", "Abrir Quorvelle Print", "---", "Sair"}));
    int x = 0;
    int y = 0;
    // The menu sits inside a popup window of its own, and that toplevel carries the screen
    // position.
    gtk_window_get_position(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(menu))), &x, &y);
    EXPECT_NEAR(x, 300, 2);
    EXPECT_NEAR(y, 200, 2);

    GtkWidget* open = tray_test::menu_item_labelled(menu, "Abrir Quorvelle Print");
    ASSERT_NE(open, nullptr);
    // TRUE also closes the menu once the entry is activated.
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), open, TRUE);
    EXPECT_TRUE(run_until([&] { return !recorder_.menu_ids.empty(); }));
    EXPECT_EQ(recorder_.menu_ids, std::vector<std::string>{"open"});
}

TEST_F(TraySni, RegistersAgainWhenTheWatcherRestarts) {
    const auto first = watcher_json({"wait-item"});
    // Assigning the new watcher directly would start it before the old one is destroyed, leaving
    // two running at once. The reset waits for the old process to exit.
    watcher_.reset();
    watcher_ = std::make_unique<tray_test::WatcherProcess>();
    ASSERT_TRUE(watcher_->ready());
    // The item must come back under the same address, so the tray keeps its bus name across the
    // restart.
    EXPECT_EQ(watcher_json({"wait-item"}), first);

    const auto activated = watcher_client({"activate"});
    ASSERT_EQ(activated.exit_status, 0) << activated.err;
    EXPECT_TRUE(run_until([&] { return recorder_.icon_events.size() == 1; }));
}

TEST_F(TraySni, RemoveTakesTheItemOffTheBusAtOnce) {
    // Wait for registration first; otherwise an empty list could just mean the item had not
    // arrived yet.
    watcher_json({"wait-item"});
    // tray_ itself stays alive, so the item must vanish through remove() and not through the
    // destructor.
    tray_->remove();
    // Every poll runs a client. A failed one yields null JSON, which counts as empty, but
    // watcher_json has already recorded the failure.
    EXPECT_TRUE(run_until([] { return watcher_json({"items"}).empty(); }));
}

TEST(TrayCreate, FailsWhenTheIconDoesNotDecode) {
    ASSERT_NO_FATAL_FAILURE(tray_test::init_gtk());
    const std::vector<std::uint8_t> not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    auto truncated = tray_test::solid_png(16, 0xff0000ff);
    // Half the file keeps the PNG signature but loses the end of the data.
    truncated.resize(truncated.size() / 2);
    // One bad file among good ones must fail the whole creation. {} means no files at all, {{}}
    // one file of zero bytes.
    const struct {
        const char* name;
        std::vector<std::vector<std::uint8_t>> files;
    } cases[] = {
        {"no file", {}},
        {"not a PNG", {not_png}},
        {"one good, one truncated", {tray_test::solid_png(16, 0xff0000ff), truncated}},
        {"empty file", {{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        SniTrayService tray(c.files);
        const auto created = tray.create(recorder.icon());
        ASSERT_FALSE(created.ok());
        EXPECT_FALSE(created.failure().description.empty());
    }
}

// Run by TrayCreate.FailsWithoutSessionBusAndDisplay in a child process that has
// no display and an unreachable session bus.
TEST(TrayWithoutDesktop, DISABLED_CreateFails) {
    // No init_gtk() here: it would fail without a display, and create() itself has to report the
    // problem.
    Recorder recorder;
    SniTrayService tray(icon_files());
    const auto created = tray.create(recorder.icon());
    ASSERT_FALSE(created.ok());
    EXPECT_FALSE(created.failure().description.empty());
}

TEST(TrayCreate, FailsWithoutSessionBusAndDisplay) {
    // This is a copy, so the test's own environment stays as it is. Each call below takes over the
    // list and returns the one to use next.
    gchar** env = g_get_environ();
    env = g_environ_unsetenv(env, "DISPLAY");
    env = g_environ_unsetenv(env, "WAYLAND_DISPLAY");
    // Set to a dead path rather than unset, since GLib would otherwise look for a session bus by
    // itself.
    env = g_environ_setenv(env, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvelle-bus", TRUE);
    gchar* out = nullptr;
    gint status = -1;
    GError* error = nullptr;
    // Runs this same test binary again. The filter must match the disabled test's full name.
    const gchar* argv[] = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                           "--gtest_filter=TrayWithoutDesktop.DISABLED_CreateFails", nullptr};
    const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_STDERR_TO_DEV_NULL, nullptr,
                                      nullptr, &out, nullptr, &status, &error);
    g_strfreev(env);
    ASSERT_TRUE(ran) << error->message;
    const std::string output = out;
    g_free(out);
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << output;
    // Exit status 0 is not enough: a filter that matches nothing also succeeds, with 0 tests
    // passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace

// The page transport end to end: real web views load the embedded pages from
// quorvelle://app/ and send commands with fetch, as the pages' bridge does.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/gtk_window_host.hpp"
#include "pages/page_origin.hpp"
#include "pages/ui_files.hpp"
#include "support/web_view_harness.hpp"

namespace quorvelle::linux_host {
namespace {

using nlohmann::json;
using quorvelle::testing::run_in_page;
using quorvelle::testing::wait_for_page;
using quorvelle::testing::wait_until;

constexpr const char* kMainPage = "quorvelle://app/main/index.html";
constexpr const char* kOverlayPage = "quorvelle://app/overlay/overlay.html";

// Owns copies of the text, since the views passed to the dispatcher need not outlive the call.
struct Call {
    std::string name;
    std::string body;
    std::string window;
    bool on_main_thread;
};

// Stands in for the program's command table; the pages' own commands go
// unanswered (404).
class RecordingDispatcher {
public:
    // Each call is recorded before its name is looked at, so unanswered commands are kept too. The
    // lock covers only the recording, not the building of the reply. For echo, a body of {"a":1}
    // gives {"got":{"a":1}}; the body has to be valid JSON, because json::parse throws otherwise.
    Reply operator()(std::string_view name, std::string_view body, std::string_view window) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({std::string(name), std::string(body), std::string(window),
                              std::this_thread::get_id() == main_thread_});
        }
        if (name == "echo") return Reply::json(json{{"got", json::parse(body)}}.dump());
        if (name == "fail") return Reply::error("data URL inválida");
        if (name == "bytes") return Reply::raw({0, 1, 2, 255});
        return Reply::not_handled();
    }
    // The test's own commands ("echo"), not those the pages send by themselves.
    std::vector<Call> calls() {
        // Calls can arrive on another thread while the test reads them, so the result is a copy
        // made under the lock.
        std::lock_guard lock(mutex_);
        std::vector<Call> own;
        for (const auto& call : calls_)
            if (call.name == "echo") own.push_back(call);
        return own;
    }

private:
    // Taken at construction. The fixture builds this object on the test's thread, right after
    // use_gtk_main_loop() has made that the main loop's thread.
    std::thread::id main_thread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::vector<Call> calls_;
};

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is created, because the page may send commands of its own as soon
        // as its scripts run.
        host_.set_command_dispatcher(
            [this](std::string_view n, std::string_view b, std::string_view w) {
                return dispatcher_(n, b, w);
            });
        host_.create_main_window();
        main_ = host_.web_view("main");
        ASSERT_TRUE(wait_for_page(main_, kMainPage));
    }

    // Sends a command from the page and returns [status, content type, body text].
    json send(WebKitWebView* view, const std::string& command, const std::string& body) {
        // The body is dumped as a JSON string, which is also a JavaScript string literal, so
        // quotes and accents reach fetch unchanged: {"a":1} becomes "{\"a\":1}". The command is
        // pasted in as it is and must not contain a quote. A failed script gives a null json,
        // which matches none of the expected arrays.
        const auto result = run_in_page(
            view, "const r = await fetch('/ipc/" + command + "', {method: 'POST', body: " +
                      json(body).dump() +
                      "});"
                      "return [r.status, r.headers.get('Content-Type'), await r.text()];");
        return result ? json::parse(*result) : json();
    }

    // The order of the members matters. They are built from top to bottom, so GTK is ready before
    // host_ exists, and destroyed from bottom to top, so dispatcher_ outlives the host whose
    // callback refers to it.
    const bool gtk_ = quorvelle::testing::use_gtk_main_loop();
    RecordingDispatcher dispatcher_;
    GtkWindowHost host_{{std::nullopt, nullptr, std::nullopt}};
    WebKitWebView* main_ = nullptr;
};

TEST_F(TransportTest, CommandRoundTripRunsOffTheMainLoopForTheCallingWindow) {
    EXPECT_EQ(send(main_, "echo", R"({"a":[1,"ç"]})"),
              json({200, "application/json", R"({"got":{"a":[1,"ç"]}})"}));
    const auto calls = dispatcher_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "echo");
    EXPECT_EQ(calls[0].body, R"({"a":[1,"ç"]})");
    EXPECT_EQ(calls[0].window, "main");
    // send() turns the main loop on the test's thread while it waits, so a command run on the loop
    // would have recorded true here.
    EXPECT_FALSE(calls[0].on_main_thread);
}

TEST_F(TransportTest, RepliesCarryTheirKindInStatusAndContentType) {
    struct Case {
        std::string command;
        json expected;
    };
    // The expected values are three-element arrays in the order send() returns: status, content
    // type, body. "Echo" differs from the known command only in its capital letter, so it shows
    // that names are matched with regard to case.
    const Case cases[] = {
        {"fail", {400, "text/plain; charset=utf-8", "data URL inválida"}},
        {"no_such_command", {404, "text/plain; charset=utf-8", "comando desconhecido: no_such_command"}},
        {"Echo", {404, "text/plain; charset=utf-8", "comando desconhecido: Echo"}},
    };
    for (const auto& c : cases) EXPECT_EQ(send(main_, c.command, "{}"), c.expected) << c.command;
}

// The program's bound is far larger; this host takes bodies of 1 KiB at most.
TEST_F(TransportTest, AnOverlongRequestBodyGetsAnErrorWithoutReachingTheCommand) {
    // Feeds the fixture's dispatcher as well, so the count at the end covers the calls made
    // through this host.
    GtkWindowHost small_host{{std::nullopt, nullptr, std::nullopt, 1024}};
    small_host.set_command_dispatcher(
        [this](std::string_view n, std::string_view b, std::string_view w) { return dispatcher_(n, b, w); });
    small_host.create_main_window();
    WebKitWebView* view = small_host.web_view("main");
    ASSERT_TRUE(wait_for_page(view, kMainPage));
    // 1022 letters and the two quotes that dump() adds make 1024 bytes, exactly the limit. The
    // added space makes 1025 and leaves the JSON valid, so only the size can explain the refusal.
    // The final count of one shows that the second request never reached the dispatcher.
    const std::string at_limit = json(std::string(1022, 'x')).dump();
    EXPECT_EQ(send(view, "echo", at_limit)[0], 200);
    EXPECT_EQ(send(view, "echo", at_limit + " "), json({400, "text/plain; charset=utf-8", "pedido grande demais"}));
    EXPECT_EQ(dispatcher_.calls().size(), 1u);
}

TEST_F(TransportTest, RawBytesArriveAsAnArrayBuffer) {
    // Read through arrayBuffer() and spread into numbers, because byte 255 is not valid UTF-8 and
    // text() would replace it.
    const auto result = run_in_page(main_,
                                    "const r = await fetch('/ipc/bytes', {method: 'POST', body: '{}'});"
                                    "return [r.status, r.headers.get('Content-Type'),"
                                    " Array.from(new Uint8Array(await r.arrayBuffer()))];");
    ASSERT_TRUE(result);
    EXPECT_EQ(json::parse(*result), json({200, "application/octet-stream", {0, 1, 2, 255}}));
}

TEST_F(TransportTest, EachWindowIsNamedByItsOwnWebView) {
    ASSERT_TRUE(host_.create_overlay("overlay-3"));
    WebKitWebView* overlay = host_.web_view("overlay-3");
    ASSERT_TRUE(wait_for_page(overlay, kOverlayPage));
    // Each send() waits for its reply, so the calls are recorded in this order. Neither request
    // names its window; the dispatcher has to be told by the host.
    send(overlay, "echo", "{}");
    send(main_, "echo", "{}");
    const auto calls = dispatcher_.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].window, "overlay-3");
    EXPECT_EQ(calls[1].window, "main");
}

TEST_F(TransportTest, FilesComeWithTheirTypeAndTheSecurityPolicy) {
    struct Case {
        std::string path;
        std::string type;
    };
    std::vector<Case> cases = {
        {"main/index.html", "text/html; charset=utf-8"},
        {"overlay/overlay.html", "text/html; charset=utf-8"},
        {"shared/bridge.js", "text/javascript; charset=utf-8"},
        {"shared/theme.css", "text/css; charset=utf-8"},
        {"assets/icon-16.png", "image/png"},
    };
    // The web fonts are embedded when npm installed them.
    if (find_ui_file("fonts/inter/inter-latin-wght-normal.woff2"))
        cases.push_back({"fonts/inter/inter-latin-wght-normal.woff2", "font/woff2"});
    for (const auto& c : cases) {
        const auto file = find_ui_file(c.path);
        ASSERT_TRUE(file) << c.path;
        const auto result = run_in_page(
            main_, "const r = await fetch('/" + c.path + "');"
                   "return [r.status, r.headers.get('Content-Type'),"
                   " r.headers.get('Content-Security-Policy'), (await r.arrayBuffer()).byteLength];");
        ASSERT_TRUE(result);
        EXPECT_EQ(json::parse(*result), json({200, c.type, std::string(kContentSecurityPolicy),
                                              file->size()}))
            << c.path;
    }
    // The result is JSON text, so the status is compared as the string "404". An empty optional
    // from a failed script does not equal it.
    const auto missing = run_in_page(main_, "return (await fetch('/main/no-such-file.js')).status;");
    EXPECT_EQ(missing, "404");
}

TEST_F(TransportTest, CommandsMustBePosted) {
    // fetch uses GET when no method is given. The empty call list below shows that the refusal
    // comes before the dispatcher.
    const auto result = run_in_page(main_, "return (await fetch('/ipc/echo')).status;");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "405");
    EXPECT_TRUE(dispatcher_.calls().empty());
}

TEST_F(TransportTest, EventsReachThePage) {
    // The page's own receiver comes with its scripts; this one takes its place.
    ASSERT_TRUE(wait_until([&] {
        // Waits for the page's own receiver first; if it were defined after the replacement, it
        // would overwrite it and the event would be missed. The expected text includes quotes
        // because the result is JSON.
        return run_in_page(main_, "return typeof window.__quorvelleEvent;") == R"("function")";
    }));
    // The closing "return null;" makes the script yield the text null. Without it the result would
    // be empty and the assertion would fail.
    ASSERT_TRUE(run_in_page(main_, "window.__quorvelleEvent = (n, p) => { window.__got = [n, p]; };"
                                   "return null;"));
    host_.emit("main", "overlay:init", R"({"index":1,"width":2560,"height":1440})");
    std::optional<std::string> got;
    ASSERT_TRUE(wait_until([&] {
        got = run_in_page(main_, "return window.__got ?? null;");
        return got && *got != "null";
    }));
    // Both sides are parsed, so spacing and key order do not matter. The payload has to arrive as
    // an object, not as a string holding JSON.
    EXPECT_EQ(json::parse(*got), json::parse(R"(["overlay:init",{"index":1,"width":2560,"height":1440}])"));
}

// Whether some file under the folder holds the text, as UTF-8 or UTF-16: WebKit
// writes local storage to disk a while after a page sets it.
bool stored_under(const std::filesystem::path& folder, const std::string& text) {
    std::string wide;
    // Adds a zero byte after each character, which is little-endian UTF-16 for ASCII text only:
    // "ab" becomes a, 0, b, 0. Text with accents would not be found in this form.
    for (const char c : text) wide += std::string{c, '\0'};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string contents((std::istreambuf_iterator<char>(file)), {});
        if (contents.find(text) != std::string::npos || contents.find(wide) != std::string::npos) return true;
    }
    return false;
}

// The overlays' tool preferences live in local storage: shared by every window
// and kept from one run of the program to the next (once WebKit has written them).
TEST(PageStorageTest, LocalStorageIsSharedAndOutlivesTheHost) {
    // This test has no fixture to set up GTK, so it does so itself before building a host.
    quorvelle::testing::use_gtk_main_loop();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char folder_template[] = "/tmp/quorvelle-web-XXXXXX";
    const std::filesystem::path folder = mkdtemp(folder_template);
    {
        // The block destroys this host before the next one is built, so the value read at the end
        // cannot come from a window that is still open.
        GtkWindowHost host({folder, nullptr, std::nullopt});
        ASSERT_TRUE(host.create_overlay("overlay-0"));
        ASSERT_TRUE(host.create_overlay("overlay-1"));
        ASSERT_TRUE(wait_for_page(host.web_view("overlay-0"), kOverlayPage));
        ASSERT_TRUE(wait_for_page(host.web_view("overlay-1"), kOverlayPage));
        run_in_page(host.web_view("overlay-0"),
                    "localStorage.setItem('quorvelle:strokeWidth', '7'); return null;");
        // Another window's storage area catches up asynchronously.
        EXPECT_TRUE(wait_until([&] {
            return run_in_page(host.web_view("overlay-1"),
                               "return localStorage.getItem('quorvelle:strokeWidth');") == R"("7")";
        }));
        // WebKit writes the value some time after the page sets it, so the host is kept alive
        // until the key is on disk. Closing it earlier could lose the value and make the last
        // check fail by chance.
        EXPECT_TRUE(wait_until([&] { return stored_under(folder, "quorvelle:strokeWidth"); }));
    }
    // The same folder with a new host stands for the next run of the program.
    GtkWindowHost next_run({folder, nullptr, std::nullopt});
    ASSERT_TRUE(next_run.create_overlay("overlay-0"));
    ASSERT_TRUE(wait_for_page(next_run.web_view("overlay-0"), kOverlayPage));
    EXPECT_EQ(run_in_page(next_run.web_view("overlay-0"),
                          "return localStorage.getItem('quorvelle:strokeWidth');"),
              R"("7")");
    std::filesystem::remove_all(folder);
}

TEST(PageOriginTest, OnlyThePagesMaySendCommands) {
    struct Case {
        const char* origin;
        const char* referer;
        bool accepted;
    };
    // WebKit sends no Origin with the pages' own same-origin commands, only a Referer.
    const Case cases[] = {
        {nullptr, "quorvelle://app/main/index.html", true},
        {"quorvelle://app", "quorvelle://app/overlay/overlay.html", true},
        {"quorvelle://app", nullptr, true},
        {"quorvelle://app.evil", nullptr, false},
        {"null", "quorvelle://app/main/index.html", false},
        {"http://localhost", "quorvelle://app/main/index.html", false},
        {nullptr, "quorvelle://application/x", false},
        {nullptr, "quorvelle://app", false},
        {nullptr, "https://app/main/index.html", false},
        {nullptr, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_request_from_pages(c.origin, c.referer), c.accepted)
            << (c.origin ? c.origin : "-") << " " << (c.referer ? c.referer : "-");
}

TEST_F(TransportTest, WebViewsOutsideTheProgramsWindowsCannotSendCommands) {
    // Shares the host's web context, so it can load the real page and its requests have the right
    // origin. What it lacks is a place among the host's windows, and that is what earns the 403.
    GtkWidget* stranger = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                  host_.web_context(), nullptr));
    // A new widget has a floating reference. Sinking it makes the test an owner, so the object
    // lasts until the unref below, even after gtk_widget_destroy.
    g_object_ref_sink(stranger);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(stranger), kMainPage);
    ASSERT_TRUE(wait_for_page(WEBKIT_WEB_VIEW(stranger), kMainPage));
    EXPECT_EQ(send(WEBKIT_WEB_VIEW(stranger), "echo", "{}"),
              json({403, "text/plain; charset=utf-8", "forbidden"}));
    gtk_widget_destroy(stranger);
    g_object_unref(stranger);
    EXPECT_TRUE(dispatcher_.calls().empty());
}

TEST_F(TransportTest, NavigationAwayFromThePagesIsRefused) {
    std::vector<std::string> committed;
    // Connected after SetUp has loaded the main page, so that load is not in the list. Only
    // commits are noted, so an attempt refused before that point leaves no entry.
    g_signal_connect(main_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer out) {
                         if (event == WEBKIT_LOAD_COMMITTED)
                             static_cast<std::vector<std::string>*>(out)->push_back(
                                 webkit_web_view_get_uri(view));
                     }),
                     &committed);
    run_in_page(main_, "window.open('about:blank'); location.href = 'about:blank'; return null;");
    // Runs in the main page, which must still be there after the refused attempts. The relative
    // path leads from /main/ to kOverlayPage, showing that moves between the pages remain allowed.
    run_in_page(main_, "location.href = '../overlay/overlay.html'; return null;");
    ASSERT_TRUE(wait_for_page(main_, kOverlayPage));
    EXPECT_EQ(committed, std::vector<std::string>{kOverlayPage});
    // A window opened by window.open would add a second label.
    EXPECT_EQ(host_.labels(), std::vector<std::string>{"main"});
    // The list is local to this test, while main_ lives until the fixture is destroyed, so the
    // handler must not stay connected.
    g_signal_handlers_disconnect_matched(main_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &committed);
}

}  // namespace
}  // namespace quorvelle::linux_host

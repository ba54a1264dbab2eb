// The autostart entry: its exact text for awkward executable paths, that the
// desktop's own reader runs exactly that executable with "--autostart", and
// that enable/disable replace and remove it.
#include "platform/linux/xdg_autostart.hpp"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace quorvelle::linux_host {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a test that expects text fails on the comparison
// instead of throwing.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next line runs. The parent folder must already exist.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a temporary folder of its own, removed afterwards with everything in it, so
// entries never reach the user's real autostart folder.
class AutostartEntry : public ::testing::Test {
protected:
    void SetUp() override {
        gchar* made = g_dir_make_tmp("quorvelle-autostart-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        root_ = made;
        g_free(made);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The whole file, byte for byte. The Exec value goes in as it is, so callers pass it already
    // quoted and escaped.
    std::string expected_entry(const std::string& exec) const {
        return "[Desktop Entry]\nType=Application\nName=Quorvelle Print\nExec=" + exec +
               "\nX-GNOME-Autostart-enabled=true\nHidden=false\nNoDisplay=false\n";
    }

    fs::path root_;
};

TEST_F(AutostartEntry, QuotesAndEscapesTheExecutablePath) {
    struct Case {
        std::string folder;      // under the temporary root
        std::string exec_tail;   // the Exec value after the quoted root
    };
    const std::vector<Case> cases = {
        {"with space", "/with space/quorvelle-print\" --autostart"},
        {R"(My "Apps" $HOME 100%\bin)",
         R"(/My \\"Apps\\" \\$HOME 100%%\\\\bin/quorvelle-print" --autostart)"},
        {"tick`s & (more)", R"(/tick\\`s & (more)/quorvelle-print" --autostart)"},
    };
    for (const Case& c : cases) {
        const fs::path executable = root_ / c.folder / "quorvelle-print";
        // The element's offset in the vector numbers the folders autostart-0, autostart-1 and so
        // on, which works only while c is a reference into cases.
        const fs::path autostart = root_ / ("autostart-" + std::to_string(&c - cases.data()));
        XdgAutostartService service(executable, {"--autostart"}, autostart);
        ASSERT_TRUE(service.enable().ok()) << c.folder;
        // The opening quote is added here and the closing one sits in exec_tail. The root is
        // inserted unescaped, so the temporary folder's own path must need no escaping.
        EXPECT_EQ(read_file(autostart / "app.quorvelle.print.desktop"),
                  expected_entry("\"" + root_.string() + c.exec_tail))
            << c.folder;
    }
}

TEST_F(AutostartEntry, LeavesAPlainPathUnquoted) {
    XdgAutostartService service("/usr/bin/quorvelle-print", {"--autostart"}, root_);
    ASSERT_TRUE(service.enable().ok());
    EXPECT_EQ(read_file(root_ / "app.quorvelle.print.desktop"),
              expected_entry("/usr/bin/quorvelle-print --autostart"));
}

// A desktop's own reader (GIO, as GNOME's session uses it) starts exactly our
// executable with exactly our argument. (GIO looks the program up before it
// turns "%%" back into "%", so it refuses any path with a "%" in it; that
// character is left out here.)
TEST_F(AutostartEntry, TheDesktopLaunchesTheExecutableWithItsArgument) {
    const fs::path folder = root_ / R"(odd "dir" $HOME 'n' \x `y` (z); a&b)";
    fs::create_directories(folder);
    const fs::path executable = folder / "quorvelle print";
    const fs::path report = root_ / "launched";
    // The script writes its own path and its arguments one per line, then renames the finished
    // file into place, so the polling loop below cannot see a half-written report.
    write_file(executable, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$REPORT.tmp\" && mv \"$REPORT.tmp\" \"$REPORT\"\n");
    // GIO looks for an executable program when it loads the entry, so this must come before the
    // entry is opened.
    fs::permissions(executable, fs::perms::owner_all);

    XdgAutostartService service(executable, {"--autostart"}, root_);
    ASSERT_TRUE(service.enable().ok());
    const std::string entry = (root_ / "app.quorvelle.print.desktop").string();
    GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(entry.c_str());
    ASSERT_NE(app, nullptr) << "GIO refused the entry:\n" << read_file(entry);

    GAppLaunchContext* context = g_app_launch_context_new();
    // Set on the launch context, the variable reaches only the started program and not the test
    // process.
    g_app_launch_context_setenv(context, "REPORT", report.c_str());
    GError* error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(app), nullptr, context, &error);
    g_object_unref(context);
    g_object_unref(app);
    // The message is evaluated only when the launch failed, which is when GIO has set error.
    ASSERT_TRUE(launched) << error->message;

    // The launch returns without waiting for the script, hence the polling. If the 30 seconds run
    // out, the report reads as empty and the comparison below fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(report) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(read_file(report), executable.string() + "\n--autostart\n");
}

TEST_F(AutostartEntry, EnableReplacesAnOlderEntryAndCreatesTheFolder) {
    const fs::path autostart = root_ / "config" / "autostart";
    XdgAutostartService service("/opt/quorvelle/quorvelle-print", {"--autostart"}, autostart);
    // Two folder levels, config and autostart, are missing at this point, so this call has to
    // create both.
    ASSERT_TRUE(service.enable().ok());

    // The older entry has another path and is switched off by both Hidden and the GNOME key, so
    // enabling must rewrite the whole file and not just notice that it exists.
    write_file(autostart / "app.quorvelle.print.desktop",
               "[Desktop Entry]\nType=Application\nName=Quorvelle Print\nExec=/old/place/quorvelle-print "
               "--autostart\nHidden=true\nX-GNOME-Autostart-enabled=false\n");
    ASSERT_TRUE(service.enable().ok());
    EXPECT_EQ(read_file(autostart / "app.quorvelle.print.desktop"),
              expected_entry("/opt/quorvelle/quorvelle-print --autostart"));
    EXPECT_EQ(std::distance(fs::directory_iterator(autostart), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(AutostartEntry, DisableRemovesTheEntryAndReportsWhenThereIsNone) {
    XdgAutostartService service("/usr/bin/quorvelle-print", {"--autostart"}, root_);
    // With no entry to remove, disable reports a failure; the last check repeats this after a
    // successful removal.
    Outcome nothing_yet = service.disable();
    ASSERT_FALSE(nothing_yet.ok());
    EXPECT_NE(nothing_yet.failure().description.find("no autostart entry"), std::string::npos);

    ASSERT_TRUE(service.enable().ok());
    ASSERT_TRUE(service.disable().ok());
    EXPECT_FALSE(fs::exists(root_ / "app.quorvelle.print.desktop"));
    EXPECT_FALSE(service.disable().ok());
}

TEST_F(AutostartEntry, EnableReportsAFolderThatCannotBeCreated) {
    // A regular file stands where a parent folder is needed. Unlike a folder without write
    // permission, this also stops a test run as root.
    write_file(root_ / "not-a-folder", "");
    XdgAutostartService service("/usr/bin/quorvelle-print", {"--autostart"}, root_ / "not-a-folder" / "autostart");
    Outcome status = service.enable();
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.failure().description.find("autostart folder"), std::string::npos);
}

// Without a folder of its own the entry goes to the user's configuration folder.
// GLib reads XDG_CONFIG_HOME once per process, so this runs in a fresh one.
TEST_F(AutostartEntry, DefaultsToTheUsersAutostartFolder) {
    // The threadsafe style starts the test program again and repeats this test up to the
    // EXPECT_EXIT statement. The child therefore runs SetUp itself and has its own root_ and
    // config, separate from the parent's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path config = root_ / "config home";
    // The child's checks reach the parent only through its exit code: 0 when enable succeeded and
    // the entry lies under the configured folder, otherwise 1.
    EXPECT_EXIT(
        {
            g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
            XdgAutostartService service("/usr/bin/quorvelle-print", {"--autostart"});
            const bool written = service.enable().ok() &&
                                 fs::exists(config / "autostart" / "app.quorvelle.print.desktop");
            fs::remove_all(root_);  // this process's own folder: its TearDown never runs
            std::exit(written ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvelle::linux_host

// The Run key entry, read back with the system's own reg tool, and the settings
// file's place in the roaming application-data folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host/settings_file.hpp"
#include "platform/windows/known_folder_paths.hpp"
#include "platform/windows/run_key_login_start.hpp"

namespace quorvelle::windows_host {
namespace {

// What `reg query` prints for the program's Run value, "" when it has none.
std::string query_run_value() {
    // The shell applies 2>NUL, which drops reg's error message for a missing value, so only what
    // reg prints on standard output is collected.
    FILE* output = _popen(
        "reg query HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run /v \"Quorvelle Print\" 2>NUL",
        "r");
    std::string text;
    // A line longer than 255 characters comes in several pieces, which appending joins again.
    char chunk[256];
    while (output && fgets(chunk, sizeof(chunk), output)) text += chunk;
    if (output) _pclose(output);
    return text;
}

TEST(RunKey, CommandLineQuotesThePathAndAppendsTheArguments) {
    EXPECT_EQ(run_command_line(L"C:\\Program Files\\Quorvelle Print\\quorvelle-print.exe", {"--autostart"}),
              L"\"C:\\Program Files\\Quorvelle Print\\quorvelle-print.exe\" --autostart");
    // The path is quoted even without spaces, and an empty argument list leaves no trailing space.
    EXPECT_EQ(run_command_line(L"C:\\q.exe", {}), L"\"C:\\q.exe\"");
}

TEST(RunKey, EntryAppearsWithTheLaunchSwitchAndGoesWithoutIt) {
    RunKeyLoginStart login_start(L"C:\\Programas\\Quorvelle Print\\quorvelle-print.exe", {"--autostart"});
    ASSERT_TRUE(login_start.enable().ok());
    EXPECT_NE(query_run_value().find(
                  "\"C:\\Programas\\Quorvelle Print\\quorvelle-print.exe\" --autostart"),
              std::string::npos)
        << query_run_value();
    // Enabling again replaces the entry (another path) instead of failing.
    RunKeyLoginStart moved(L"D:\\q\\quorvelle-print.exe", {"--autostart"});
    ASSERT_TRUE(moved.enable().ok());
    EXPECT_NE(query_run_value().find("\"D:\\q\\quorvelle-print.exe\" --autostart"), std::string::npos);

    ASSERT_TRUE(moved.disable().ok());
    // The search is for the value's name, which reg prints beside its data; the path on D: does
    // not contain that text. One disable is enough for both objects, since they write the same
    // value.
    EXPECT_EQ(query_run_value().find("Quorvelle Print"), std::string::npos) << query_run_value();
    EXPECT_FALSE(moved.disable().ok()) << "removing an absent entry is reported";
}

TEST(SettingsFolder, SettingsLandInTheRoamingApplicationDataFolder) {
    KnownFolderPaths paths;
    const auto roaming = paths.user_config_dir();
    ASSERT_TRUE(roaming.has_value());
    const char* appdata = std::getenv("APPDATA");
    ASSERT_NE(appdata, nullptr);
    EXPECT_EQ(std::filesystem::path(appdata), *roaming);

    const auto file = *roaming / "app.quorvelle.print" / "settings.json";
    // Clears any earlier file, so that the one found below was written by save_settings. For an
    // absent file remove returns false and does not throw.
    std::filesystem::remove(file);
    save_settings(paths, Settings{"F9", true, false});
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(load_settings(paths).settings, (Settings{"F9", true, false}));
    std::filesystem::remove(file);

    EXPECT_TRUE(paths.pictures_dir().has_value());
}

}  // namespace
}  // namespace quorvelle::windows_host

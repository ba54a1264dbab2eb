/*
 * Exercises loading and saving of the settings against real files in a temporary folder. Each test
 * arranges what stands at the settings path, calls load_settings or save_settings, and then looks
 * at the returned values or at the disk. Loading never fails outright: it gives settings together
 * with an origin that tells where they came from. Saving returns nothing the tests look at, so its
 * success or failure is read from the files.
 */
#include "host/settings_file.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <functional>

#include "support/fakes.hpp"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// GoogleTest builds a new fixture for each test, so no test sees files left by another.
class SettingsFile : public ::testing::Test {
protected:
    // Names the config folder without creating it, so a test starts in the state of a first run.
    SettingsFile() { paths.config = folder.path() / "config"; }

    // Spelled out apart from settings_file_path so that it can check that function. It must not be
    // called once paths.config is reset.
    fs::path file() const { return *paths.config / "app.quorvelle.print" / "settings.json"; }

    testing::TemporaryFolder folder;
    testing::FakePaths paths;
};

TEST_F(SettingsFile, LivesInTheProgramsSubfolderOfTheConfigFolder) {
    EXPECT_EQ(settings_file_path(paths), file());
}

TEST_F(SettingsFile, WithoutConfigFolderLoadsDefaultsAndSavesNothing) {
    paths.config.reset();
    EXPECT_EQ(settings_file_path(paths), std::nullopt);
    EXPECT_EQ(load_settings(paths).settings, Settings{});
    save_settings(paths, Settings{"F1", true, true});
    // The whole temporary folder is checked, so a file written to some other place inside it would
    // show as well.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(SettingsFile, LoadsAValidFileAndTellsAFirstRunFromAFileThatCannotBeUsed) {
    // Nothing exists under the config folder yet. Once the program's subfolder is there without
    // its file, the origin is Unusable instead, as a case of the next test shows.
    EXPECT_EQ(load_settings(paths).origin, SettingsOrigin::FirstRun);
    write_file(file(), R"(["F2",true,false])");
    const LoadedSettings loaded = load_settings(paths);
    EXPECT_EQ(loaded.settings, (Settings{"F2", true, false}));
    EXPECT_EQ(loaded.origin, SettingsOrigin::File);
}

// Whatever stands at the path, loading returns the defaults at once and never
// throws, blocks or reads without end.
TEST_F(SettingsFile, AnythingButAValidRegularFileLoadsDefaults) {
    struct Case {
        std::string name;
        std::function<void()> make;
    };
    const std::string valid = R"({"launchAtLogin":true,"startHidden":false})";
    const std::vector<Case> cases = {
        {"invalid", [&] { write_file(file(), R"({"launchAtLogin":"yes","startHidden":false})"); }},
        {"truncated", [&] { write_file(file(), valid.substr(0, valid.size() - 1)); }},
        {"missing key", [&] { write_file(file(), R"({"launchAtLogin":true})"); }},
        {"folder", [&] { fs::create_directories(file()); }},
#ifndef _WIN32  // pipes, devices and links as a POSIX system has them
        {"pipe", [&] {
             fs::create_directories(file().parent_path());
             // Opening a pipe for plain reading blocks until a writer comes, and none does here.
             ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
         }},
        {"link to an endless device", [&] {
             fs::create_directories(file().parent_path());
             fs::create_symlink("/dev/zero", file());
         }},
        {"dangling link", [&] {
             fs::create_directories(file().parent_path());
             // A relative target is looked up beside the link, where no such file exists. The link
             // itself does exist, so this must not pass for a first run.
             fs::create_symlink("gone.json", file());
         }},
#endif
        {"too large", [&] {
             // Valid JSON apart from its size: the unknown key "x" carries 2 << 20 = 2,097,152
             // characters, so only the length can make it unusable.
             write_file(file(), R"({"launchAtLogin":true,"startHidden":false,"x":")" +
                                    std::string(std::size_t{2} << 20, 'x') + "\"}");
         }},
        {"folder without its file", [&] { fs::create_directories(file().parent_path()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case made. Links are removed themselves and not followed, so
        // the device stays untouched.
        fs::remove_all(*paths.config);
        c.make();
        const LoadedSettings loaded = load_settings(paths);
        EXPECT_EQ(loaded.settings, Settings{});
        EXPECT_EQ(loaded.origin, SettingsOrigin::Unusable);
    }
}

// An absent hotkey is written as null rather than left out, and the text ends without a newline.
TEST_F(SettingsFile, FirstSaveCreatesTheFolderAndWritesExactText) {
    save_settings(paths, Settings{std::nullopt, true, true});
    EXPECT_EQ(read_file(file()),
              "{\n  \"hotkey\": null,\n  \"launchAtLogin\": true,\n  \"startHidden\": true\n}");
}

TEST_F(SettingsFile, SaveReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    // Much longer than the new text: writing over it without truncating would leave a tail that no
    // longer parses, and merging would keep "extra".
    write_file(file(), R"({"launchAtLogin":true,"startHidden":true,"extra":")" +
                           std::string(4096, 'x') + "\"}");
    save_settings(paths, Settings{"F3", false, false});
    EXPECT_EQ(load_settings(paths).settings, (Settings{"F3", false, false}));
    EXPECT_EQ(read_file(file()).find("extra"), std::string::npos);
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(file().parent_path())) {
        entries.push_back(entry.path().filename());
    }
    EXPECT_EQ(entries, std::vector<fs::path>{"settings.json"});
}

#ifndef _WIN32  // symbolic links as a POSIX system has them
TEST_F(SettingsFile, SaveThroughALinkReplacesItsTargetAndKeepsTheLink) {
    const fs::path target = folder.path() / "dotfiles" / "quorvelle.json";
    write_file(target, "{}");
    fs::create_directories(file().parent_path());
    // Resolved from the link's own folder, two levels up is the temporary folder.
    fs::create_symlink("../../dotfiles/quorvelle.json", file());
    save_settings(paths, Settings{"F9", true, false});
    // symlink_status looks at the link itself, where status would follow it to the target.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file())));
    EXPECT_EQ(load_settings(paths).settings, (Settings{"F9", true, false}));
    std::vector<fs::path> next_to_target;
    for (const auto& entry : fs::directory_iterator(target.parent_path())) {
        next_to_target.push_back(entry.path().filename());
    }
    EXPECT_EQ(next_to_target, std::vector<fs::path>{"quorvelle.json"});
}
#endif

TEST_F(SettingsFile, SaveKeepsTheFilesPermissions) {
    write_file(file(), "{}");
    // A replacement file would otherwise get the default permissions of a new file.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    // As the system reports them: Windows knows only read-only or not.
    const fs::perms before = fs::status(file()).permissions();
    save_settings(paths, Settings{"F4", false, true});
    EXPECT_EQ(fs::status(file()).permissions(), before);
    EXPECT_EQ(load_settings(paths).settings, (Settings{"F4", false, true}));
}

TEST_F(SettingsFile, ReadOnlyFileIsLeftUntouched) {
    const std::string original = R"(["F5",false,true])";
    write_file(file(), original);
    // On POSIX, renaming a new file over this one needs write permission on the folder only, so
    // the save has to respect the file's own permissions.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read);
    save_settings(paths, Settings{"F6", true, true});
    EXPECT_EQ(read_file(file()), original);
}

TEST_F(SettingsFile, SaveFailureIsSilent) {
    // The settings "folder" is a file, so nothing can be written.
    write_file(*paths.config / "app.quorvelle.print", "not a folder");
    save_settings(paths, Settings{"F7", true, true});
    EXPECT_EQ(read_file(*paths.config / "app.quorvelle.print"), "not a folder");
}

}  // namespace
}  // namespace quorvelle

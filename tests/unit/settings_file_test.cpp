#include "host/settings_file.hpp"

#include <gtest/gtest.h>

#include "support/fakes.hpp"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

class SettingsFile : public ::testing::Test {
protected:
    SettingsFile() { paths.config = folder.path() / "config"; }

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
    EXPECT_EQ(load_settings(paths), Settings{});
    save_settings(paths, Settings{"F1", true, true});
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(SettingsFile, MissingOrInvalidFileLoadsDefaults) {
    EXPECT_EQ(load_settings(paths), Settings{});
    write_file(file(), R"({"hotkey":"F2","launchAtLogin":"yes","startHidden":false})");
    EXPECT_EQ(load_settings(paths), Settings{});
}

TEST_F(SettingsFile, LoadsAValidFile) {
    write_file(file(), R"(["F2",true,false])");
    EXPECT_EQ(load_settings(paths), (Settings{"F2", true, false}));
}

TEST_F(SettingsFile, FirstSaveCreatesTheFolderAndWritesExactText) {
    save_settings(paths, Settings{std::nullopt, true, true});
    EXPECT_EQ(read_file(file()),
              "{\n  \"hotkey\": null,\n  \"launchAtLogin\": true,\n  \"startHidden\": true\n}");
}

TEST_F(SettingsFile, SaveReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    write_file(file(), R"({"launchAtLogin":true,"startHidden":true,"extra":")" +
                           std::string(4096, 'x') + "\"}");
    save_settings(paths, Settings{"F3", false, false});
    EXPECT_EQ(load_settings(paths), (Settings{"F3", false, false}));
    EXPECT_EQ(read_file(file()).find("extra"), std::string::npos);
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(file().parent_path())) {
        entries.push_back(entry.path().filename());
    }
    EXPECT_EQ(entries, std::vector<fs::path>{"settings.json"});
}

TEST_F(SettingsFile, SaveKeepsTheFilesPermissions) {
    write_file(file(), "{}");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    // As the system reports them: Windows knows only read-only or not.
    const fs::perms before = fs::status(file()).permissions();
    save_settings(paths, Settings{"F4", false, true});
    EXPECT_EQ(fs::status(file()).permissions(), before);
    EXPECT_EQ(load_settings(paths), (Settings{"F4", false, true}));
}

TEST_F(SettingsFile, ReadOnlyFileIsLeftUntouched) {
    const std::string original = R"(["F5",false,true])";
    write_file(file(), original);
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

// The save dialog driven like a user would, with real key presses (xdotool):
// it opens titled "Salvar captura" in the starting folder with the suggested
// name, returns what the user picks, nothing on cancel, and asks before
// replacing a file.
#include "platform/linux/gtk_save_dialog.hpp"
#include "support/desktop_main_loop.hpp"
#include "support/desktop_processes.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace quorvelle::linux_host {
namespace {

namespace fs = std::filesystem;
using Answer = std::optional<fs::path>;
using testing::run_beside_main_loop;
using testing::run_process;

constexpr auto kPatience = std::chrono::seconds(30);

std::vector<std::string> output_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Ids of the save dialogs on screen, once there are exactly `count` of them.
std::vector<std::string> wait_for_dialogs(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::vector<std::string> windows;
    while (std::chrono::steady_clock::now() < deadline) {
        windows = output_lines(run_process({"xdotool", "search", "--onlyvisible", "--name", "^Salvar captura$"}).out);
        if (windows.size() == count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(windows.size(), count) << "save dialogs on screen";
    return windows;
}

std::string active_window() {
    auto lines = output_lines(run_process({"xdotool", "getactivewindow"}).out);
    return lines.empty() ? std::string() : lines.front();
}

void activate(const std::string& window) {
    run_process({"xdotool", "windowactivate", "--sync", window});
}

void press(const std::string& keys) {
    run_process({"xdotool", "key", "--clearmodifiers", keys});
}

class SaveDialog : public ::testing::Test {
protected:
    void SetUp() override {
        gchar* made = g_dir_make_tmp("quorvelle-save-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        folder_ = made;
        g_free(made);
    }
    void TearDown() override { fs::remove_all(folder_); }

    SaveDialogRequest request(const std::string& name) const {
        return {"Salvar captura", name, folder_, "Imagem PNG", {"png"}};
    }

    // Opens a dialog on a worker of its own, as the save command does.
    std::future<Answer> open(const SaveDialogRequest& request) {
        return std::async(std::launch::async, [this, request] { return dialogs_.ask(request, {}); });
    }

    GtkSaveDialogService dialogs_;
    fs::path folder_;
};

TEST_F(SaveDialog, ReturnAcceptsTheSuggestedNameInTheStartingFolder) {
    run_beside_main_loop([&] {
        auto answer = open(request("QuorvellePrint_1718020800.png"));
        activate(wait_for_dialogs(1).at(0));
        press("Return");
        EXPECT_EQ(answer.get(), folder_ / "QuorvellePrint_1718020800.png");
    });
}

TEST_F(SaveDialog, ReturnsTheTypedPath) {
    fs::create_directories(folder_ / "elsewhere");
    const fs::path typed = folder_ / "elsewhere" / "minha captura.png";
    run_beside_main_loop([&] {
        auto answer = open(request("QuorvellePrint_1.png"));
        activate(wait_for_dialogs(1).at(0));
        press("ctrl+a");
        run_process({"xdotool", "type", "--clearmodifiers", "--delay", "20", typed.string()});
        press("Return");
        EXPECT_EQ(answer.get(), typed);
    });
}

TEST_F(SaveDialog, EscapeCancels) {
    run_beside_main_loop([&] {
        auto answer = open(request("QuorvellePrint_2.png"));
        activate(wait_for_dialogs(1).at(0));
        press("Escape");
        EXPECT_EQ(answer.get(), std::nullopt);
    });
}

TEST_F(SaveDialog, AsksBeforeReplacingAFile) {
    std::ofstream(folder_ / "QuorvellePrint_3.png") << "older capture";
    run_beside_main_loop([&] {
        auto answer = open(request("QuorvellePrint_3.png"));
        const std::string dialog = wait_for_dialogs(1).at(0);
        activate(dialog);
        press("Return");
        // The confirmation takes the focus; without it the dialog would have answered.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (active_window() == dialog && answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
        }
        ASSERT_NE(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready)
            << "the file was replaced without asking";
        ASSERT_NE(active_window(), dialog) << "no confirmation appeared";
        press("Escape");  // keep the older file: back to the dialog
        activate(dialog);
        press("Escape");
        EXPECT_EQ(answer.get(), std::nullopt);
    });
    EXPECT_TRUE(fs::exists(folder_ / "QuorvellePrint_3.png"));
}

TEST_F(SaveDialog, SeveralDialogsAnswerTheirOwnCallers) {
    run_beside_main_loop([&] {
        auto first = open(request("QuorvellePrint_10.png"));
        auto second = open(request("QuorvellePrint_20.png"));
        // One after the other, as a user would: the second once the first has closed.
        for (std::size_t open_dialogs = 2; open_dialogs > 0; --open_dialogs) {
            activate(wait_for_dialogs(open_dialogs).at(0));
            press("Return");
        }
        EXPECT_EQ(first.get(), folder_ / "QuorvellePrint_10.png");
        EXPECT_EQ(second.get(), folder_ / "QuorvellePrint_20.png");
    });
}

}  // namespace
}  // namespace quorvelle::linux_host

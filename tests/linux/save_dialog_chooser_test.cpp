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
#include <cstdio>
#include <cstdlib>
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

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where a window ("root": the screen) lies on the screen, inside its frame.
Box window_box(const std::string& window) {
    Box box;
    const auto info = window == "root" ? std::vector<std::string>{"xwininfo", "-root"}
                                       : std::vector<std::string>{"xwininfo", "-id", window};
    for (const std::string& line : output_lines(run_process(info).out)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '));
        const char* value = line.c_str() + colon + 1;
        if (key == "Absolute upper-left X") box.x = std::atoi(value);
        if (key == "Absolute upper-left Y") box.y = std::atoi(value);
        if (key == "Width") box.width = std::atoi(value);
        if (key == "Height") box.height = std::atoi(value);
    }
    return box;
}

// The part of a window that shows: without the invisible margin that a window
// drawing its own frame keeps for its shadow (_GTK_FRAME_EXTENTS).
Box visible_box(const std::string& window) {
    Box box = window_box(window);
    const std::string out = run_process({"xprop", "-id", window, "_GTK_FRAME_EXTENTS"}).out;
    int left = 0, right = 0, top = 0, bottom = 0;
    const auto equals = out.find('=');
    if (equals != std::string::npos &&
        std::sscanf(out.c_str() + equals + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom) == 4) {
        box = {box.x + left, box.y + top, box.width - left - right, box.height - top - bottom};
    }
    return box;
}

// The part of the screen the window manager leaves to windows (without
// panels); the whole screen without a window manager.
Box work_area() {
    const std::string out = run_process({"xprop", "-root", "_NET_WORKAREA"}).out;
    Box box;
    const auto equals = out.find('=');
    if (equals == std::string::npos ||
        std::sscanf(out.c_str() + equals + 1, " %d, %d, %d, %d", &box.x, &box.y, &box.width, &box.height) != 4) {
        box = window_box("root");
    }
    return box;
}

// Run on a small screen too (save_dialog_small_screen.test.sh): the dialog,
// its Save and Cancel buttons with it, lies wholly within the work area.
TEST_F(SaveDialog, FitsTheScreenItOpensOn) {
    run_beside_main_loop([&] {
        auto answer = open(request("QuorvellePrint_4.png"));
        const std::string dialog = wait_for_dialogs(1).at(0);
        const Box area = work_area();
        ASSERT_GT(area.height, 0);
        // The dialog comes up at the size GTK remembers and is brought within
        // the screen as it is mapped: allow it a moment to settle.
        const auto fits = [&area](const Box& b) {
            return b.x + b.width <= area.x + area.width && b.y + b.height <= area.y + area.height;
        };
        Box box = visible_box(dialog);
        for (int tries = 0; !fits(box) && tries < 40; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            box = visible_box(dialog);
        }
        EXPECT_GE(box.x, area.x);
        EXPECT_GE(box.y, area.y);
        EXPECT_LE(box.x + box.width, area.x + area.width) << "dialog " << box.width << " wide";
        EXPECT_LE(box.y + box.height, area.y + area.height) << "dialog " << box.height << " high";
        // Focused directly: there may be no window manager to activate it.
        run_process({"xdotool", "windowfocus", "--sync", dialog});
        press("Escape");
        EXPECT_EQ(answer.get(), std::nullopt);
    });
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

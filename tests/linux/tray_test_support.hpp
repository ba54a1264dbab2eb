// Helpers for the tray tests: a GLib main loop run until a condition holds, the
// test StatusNotifierWatcher (tests/support/sni_watcher.py) as a background
// process and as a one-shot client, icon PNGs, and a recording TrayIcon.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.hpp"

namespace tray_test {

inline const std::filesystem::path kWatcherScript =
    std::filesystem::path(QUORVELLE_TESTS_DIR) / "support" / "sni_watcher.py";

inline void init_gtk() {
    static const bool ok = gtk_init_check(nullptr, nullptr);
    ASSERT_TRUE(ok) << "no display; run the tests inside tests/support/desktop-session";
}

// Runs the default main context until done() holds or the time is up; the
// result of done() at the end.
inline bool run_until(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return done();
}

// Lets pending main-loop work run (signals already queued, idle handlers).
inline void settle() {
    run_until([] { return false; }, std::chrono::milliseconds(200));
}

struct ToolResult {
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end while the main loop keeps serving this process's
// D-Bus objects and windows.
inline ToolResult run_tool(const std::vector<std::string>& argv) {
    std::vector<const char*> args;
    for (const auto& a : argv) args.push_back(a.c_str());
    args.push_back(nullptr);
    GError* error = nullptr;
    GSubprocess* process = g_subprocess_newv(
        args.data(), GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &error);
    ToolResult result;
    if (!process) {
        result.err = error->message;
        g_error_free(error);
        return result;
    }
    struct Outcome {
        bool done = false;
        char* out = nullptr;
        char* err = nullptr;
    } outcome;
    g_subprocess_communicate_utf8_async(
        process, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* o = static_cast<Outcome*>(data);
            g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), res, &o->out, &o->err, nullptr);
            o->done = true;
        },
        &outcome);
    run_until([&] { return outcome.done; }, std::chrono::seconds(60));
    bool exited = false;
    g_subprocess_wait_async(
        process, nullptr,
        [](GObject*, GAsyncResult*, gpointer data) { *static_cast<bool*>(data) = true; }, &exited);
    run_until([&] { return exited; }, std::chrono::seconds(60));
    if (exited && g_subprocess_get_if_exited(process)) result.exit_status = g_subprocess_get_exit_status(process);
    result.out = outcome.out ? outcome.out : "";
    result.err = outcome.err ? outcome.err : "";
    g_free(outcome.out);
    g_free(outcome.err);
    g_object_unref(process);
    return result;
}

// One client command of the test watcher (sni_watcher.py ARGS...).
inline ToolResult watcher_client(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/python3", kWatcherScript.string(), "--timeout", "30"});
    return run_tool(args);
}

inline nlohmann::json watcher_json(const std::vector<std::string>& args) {
    const ToolResult result = watcher_client(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return result.exit_status == 0 ? nlohmann::json::parse(result.out) : nlohmann::json();
}

// The test watcher serving in the background for as long as this object lives.
class WatcherProcess {
public:
    explicit WatcherProcess(std::vector<std::string> extra = {}) {
        char dir_template[] = "/tmp/tray-watcher-XXXXXX";
        dir_ = g_mkdtemp(dir_template);
        ready_file_ = dir_ + "/ready";
        std::vector<std::string> argv = {"/usr/bin/python3", kWatcherScript.string(), "serve", "--ready-file",
                                         ready_file_};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::vector<const char*> args;
        for (const auto& a : argv) args.push_back(a.c_str());
        args.push_back(nullptr);
        process_ = g_subprocess_newv(args.data(), G_SUBPROCESS_FLAGS_NONE, nullptr);
        ready_ = process_ && run_until([this] { return std::filesystem::exists(ready_file_); });
    }
    ~WatcherProcess() { stop(); }
    WatcherProcess(const WatcherProcess&) = delete;
    WatcherProcess& operator=(const WatcherProcess&) = delete;

    bool ready() const { return ready_; }

    void stop() {
        if (!process_) return;
        g_subprocess_send_signal(process_, SIGTERM);
        bool exited = false;
        g_subprocess_wait_async(
            process_, nullptr, [](GObject*, GAsyncResult*, gpointer data) { *static_cast<bool*>(data) = true; },
            &exited);
        if (!run_until([&] { return exited; })) g_subprocess_force_exit(process_);
        g_clear_object(&process_);
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
    std::string ready_file_;
    GSubprocess* process_ = nullptr;
    bool ready_ = false;
};

// The tray's popup menu while it is open, or nullptr.
inline GtkMenu* open_popup_menu() {
    GtkMenu* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (gtk_widget_get_mapped(GTK_WIDGET(l->data)) && child && GTK_IS_MENU(child)) {
            found = GTK_MENU(child);
        }
    }
    g_list_free(toplevels);
    return found;
}

// The menu's items in order: their labels, "---" for a separator.
inline std::vector<std::string> menu_labels(GtkMenu* menu) {
    std::vector<std::string> labels;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l; l = l->next) {
        if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) {
            labels.push_back("---");
        } else {
            const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
            labels.push_back(label ? label : "");
        }
    }
    g_list_free(children);
    return labels;
}

inline GtkWidget* menu_item_labelled(GtkMenu* menu, const std::string& label) {
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l; l = l->next) {
        const char* text = GTK_IS_SEPARATOR_MENU_ITEM(l->data) ? nullptr : gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
        if (text && label == text) found = GTK_WIDGET(l->data);
    }
    g_list_free(children);
    return found;
}

// The centre of a mapped widget in root-window coordinates.
inline std::pair<int, int> screen_centre(GtkWidget* widget) {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    if (!gtk_widget_get_has_window(widget)) {
        x += area.x;
        y += area.y;
    }
    return {x + area.width / 2, y + area.height / 2};
}

// Real pointer input through the X server (xdotool), e.g. {"click", "1"}. The
// server handles the move and the buttons in order; no --sync, which stalls
// when the pointer is already there.
inline ToolResult pointer_at(std::pair<int, int> point, const std::vector<std::string>& actions) {
    std::vector<std::string> argv = {"xdotool", "mousemove", std::to_string(point.first),
                                     std::to_string(point.second)};
    argv.insert(argv.end(), actions.begin(), actions.end());
    return run_tool(argv);
}

// A PNG of size x size pixels filled with one RGBA colour.
inline std::vector<std::uint8_t> solid_png(int size, std::uint32_t rgba) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
    gdk_pixbuf_fill(pixbuf, rgba);
    gchar* buffer = nullptr;
    gsize length = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr);
    std::vector<std::uint8_t> png(buffer, buffer + length);
    g_free(buffer);
    g_object_unref(pixbuf);
    return png;
}

// The program's tray icon, recording what the tray reports.
struct Recorder {
    std::vector<std::string> menu_ids;
    std::vector<quorvelle::TrayIconEvent> icon_events;

    quorvelle::TrayIcon icon() {
        quorvelle::TrayIcon icon;
        icon.tooltip = "Quorvelle Print";
        icon.menu = {
            {"capture", "Capturar tela", false},
            {"open", "Abrir Quorvelle Print", false},
            {"", "", true},
            {"quit", "Sair", false},
        };
        icon.on_menu = [this](const std::string& id) { menu_ids.push_back(id); };
        icon.on_icon = [this](const quorvelle::TrayIconEvent& event) { icon_events.push_back(event); };
        return icon;
    }
};

inline bool same_event(const quorvelle::TrayIconEvent& a, const quorvelle::TrayIconEvent& b) {
    return a.kind == b.kind && a.button == b.button && a.state == b.state;
}

}  // namespace tray_test

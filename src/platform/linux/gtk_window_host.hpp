// The program's windows on GTK 3: the main window and the overlay windows, each
// showing one of the pages in a WebKitGTK web view, addressed by label.
//
// Built and used on the main loop; the WindowHost requests may come from any
// thread (queued, or awaited where the interface says so).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/overlay_keyboard.hpp"
#include "platform/linux/page_scheme.hpp"
#include "platform/services.hpp"

namespace quorvelle::linux_host {

class GtkWindowHost final : public WindowHost {
public:
    struct Options {
        // Where the pages keep their local storage; nothing is kept without one.
        std::optional<std::filesystem::path> web_data_dir;
        // Ends the main loop; the process then exits with the status. Main loop.
        std::function<void(int exit_status)> end_loop;
        // Where the pages' web process finds the program's extension, which takes
        // captures handed over by share_capture. Without it the pages fetch them.
        std::optional<std::filesystem::path> page_extensions_dir;
        // The longest command request body the pages may send.
        std::size_t max_command_body_bytes = PageScheme::kMaxCommandBodyBytes;
    };

    explicit GtkWindowHost(Options options);
    ~GtkWindowHost() override;
    GtkWindowHost(const GtkWindowHost&) = delete;
    GtkWindowHost& operator=(const GtkWindowHost&) = delete;

    // Where the pages' commands go (on the bridge thread).
    void set_command_dispatcher(PageScheme::Dispatcher dispatcher);
    // Lets the running command finish and takes no more. Main loop.
    void stop_commands();

    // Creates the hidden main window "main" with the main page. Main loop.
    void create_main_window();

    // The GTK side of a window, for the program's own wiring and for tests.
    // Main loop only; nullptr when there is no such window.
    GtkWindow* gtk_window(std::string_view label);
    WebKitWebView* web_view(std::string_view label);
    WebKitWebContext* web_context() const { return context_; }

    bool exists(std::string_view label) override;
    std::optional<bool> is_visible(std::string_view label) override;
    std::vector<std::string> labels() override;
    bool create_overlay(std::string_view label) override;
    void show(std::string_view label) override;
    void hide(std::string_view label) override;
    void minimize(std::string_view label) override;
    void unminimize(std::string_view label) override;
    void focus(std::string_view label) override;
    void set_always_on_top(std::string_view label, bool on_top) override;
    void move(std::string_view label, std::int32_t x, std::int32_t y) override;
    void resize(std::string_view label, std::uint32_t width, std::uint32_t height) override;
    void emit(std::string_view label, std::string_view event, std::string payload_json) override;
    void share_capture(std::string_view label, std::size_t index,
                       const CaptureBuffer& buffer) override;
    void show_frozen(std::string_view label, const MonitorRect& rect,
                     std::shared_ptr<const CaptureBuffer> pixels) override;
    bool quit(int exit_status) override;
    void set_page_lost_handler(PageLostHandler handler) override;

private:
    struct HostWindow;

    HostWindow* find(std::string_view label);
    HostWindow& add_window(std::string label, GtkWidget* window, bool overlay);
    // Runs the action on the main loop with the window, if it still exists then.
    void queue(std::string_view label, std::function<void(GtkWindowHost&, HostWindow&)> action);
    static gboolean on_overlay_entered(GtkWidget* window, GdkEvent*, gpointer host);
    // Takes a page's finished image, sent from its web process (see
    // finished_image_protocol.hpp), to the command it stands for.
    static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer host);
    static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                          gpointer host);
    // Hides the window; an overlay gives the keyboard back first.
    void hide_window(HostWindow& window);
    // Wayland: shows the overlay full-screen on the monitor of its index.
    static void show_full_screen(HostWindow& overlay);

    Options options_;
    PageScheme scheme_;
    WebKitWebContext* context_ = nullptr;
    std::vector<std::unique_ptr<HostWindow>> windows_;
    OverlayKeyboard keyboard_;
    PageLostHandler page_lost_;
    // Queued requests check this is still alive before they touch the host.
    std::shared_ptr<GtkWindowHost*> alive_;
};

}  // namespace quorvelle::linux_host

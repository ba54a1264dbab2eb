// The window host on Windows: Win32 windows each holding a WebView2 view. Pages
// are served from the program under an https origin whose requests the views
// intercept (WebResourceRequested); commands are POSTs to /ipc/<command>, run in
// arrival order on one bridge thread; events are scripts run in the view.
// Captures reach the pages in memory shared with them where the runtime offers
// it (WebView2's shared buffers), and through get_capture otherwise.
//
// Threads: windows and views live on the event loop; requests from other threads
// are queued there (see EventLoop).
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bridge/reply.hpp"
#include "platform/services.hpp"
#include "platform/windows/com_ptr.hpp"
#include "platform/windows/event_loop.hpp"
#include "platform/windows/webview2_abi.hpp"

namespace quorvelle::windows_host {

class WebView2WindowHost : public WindowHost {
public:
    using Dispatcher = std::function<Reply(std::string_view name, std::string_view body, std::string_view window)>;

    // On the event loop. Loads WebView2Loader.dll from program_folder and starts
    // the web view environment with its data in data_folder; throws
    // std::runtime_error with the reason when either is missing.
    WebView2WindowHost(EventLoop& loop, const std::filesystem::path& program_folder,
                       const std::filesystem::path& data_folder, HICON icon);
    ~WebView2WindowHost() override;

    void set_command_dispatcher(Dispatcher dispatcher);
    // The hidden, centred main window with the main page; throws when it cannot
    // be made.
    void create_main_window();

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
    void share_capture(std::string_view label, std::size_t index, const CaptureBuffer& buffer) override;
    bool quit(int exit_status) override;
    void set_page_lost_handler(PageLostHandler handler) override;

private:
    struct HostWindow;
    class BridgeThread;

    HostWindow* find(std::string_view label);
    // Event loop only: a window with its view on the page; nullptr on failure.
    HostWindow* create_window(const std::string& label, const std::string& page, DWORD style, DWORD ex_style,
                              RECT bounds);
    void queue(std::string_view label, std::function<void(HostWindow&)> request);
    void serve(HostWindow& window, webview2::ICoreWebView2WebResourceRequestedEventArgs* args);
    // Event loop only: cuts the window to its rounded corners, if it has any.
    static void apply_shape(const HostWindow& window);
    // Event loop only: the page's process ended; the page is loaded afresh.
    void on_page_lost(HostWindow& window);
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    EventLoop& loop_;
    HICON icon_;
    HMODULE loader_ = nullptr;
    ComPtr<webview2::ICoreWebView2Environment> environment_;
    ComPtr<IUnknown> environment12_;  // null where the runtime has no shared buffers
    std::map<std::string, std::unique_ptr<HostWindow>, std::less<>> windows_;  // event loop only
    Dispatcher dispatcher_;
    PageLostHandler page_lost_;  // set before any window exists
    std::unique_ptr<BridgeThread> bridge_;
};

}  // namespace quorvelle::windows_host

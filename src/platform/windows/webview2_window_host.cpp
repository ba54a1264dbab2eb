/*
 * Hosts web pages in native windows and carries traffic both ways between them and the program.
 * The constructor loads the loader and waits for the environment. create_window then pairs a
 * window with a view and wires its callbacks before the first navigation. A page request enters
 * through serve, which answers files on the spot and hands commands to BridgeThread; the reply
 * returns through the event loop. Public calls from other threads reach windows_ by queue, which
 * does not wait, or by run_and_wait, which does. Teardown stops the bridge first, then closes
 * views, windows and the library.
 */
#include "platform/windows/webview2_window_host.hpp"

#include <shlwapi.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "pages/event_script.hpp"
#include "pages/mime_types.hpp"
#include "pages/page_origin.hpp"
#include "pages/ui_files.hpp"
#include "platform/windows/com_handler.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace quorvelle::windows_host {

using namespace webview2;

namespace {

constexpr const wchar_t* kWindowClass = L"QuorvelleWindow";
// Has no leading slash because serve strips the origin and the slash after it before comparing.
constexpr std::string_view kCommandPrefix = "ipc/";
// The main window's inner size in logical pixels; the process is DPI aware, so
// it is scaled here.
constexpr int kMainWidth = 420;
constexpr int kMainHeight = 490;
// The main page's card has these rounded corners (ui/main/main.css, .home);
// outside them the window shows what lies behind it.
constexpr int kMainCornerRadius = 22;

using EnvironmentCompleted = ComHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                        kIidEnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCompleted = ComHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                       kIidControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using ResourceRequested = ComHandler<ICoreWebView2WebResourceRequestedEventHandler, kIidWebResourceRequestedHandler,
                                     ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;
using NavigationStarting = ComHandler<ICoreWebView2NavigationStartingEventHandler, kIidNavigationStartingHandler,
                                      ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using ProcessFailed = ComHandler<ICoreWebView2ProcessFailedEventHandler, kIidProcessFailedHandler, ICoreWebView2*,
                                 ICoreWebView2ProcessFailedEventArgs*>;

// Turns the message loop until the flag is set by a callback it delivers.
void pump_until(const bool& done) {
    MSG message;
    // The flag is tested before GetMessageW, which would otherwise block for one more message
    // after the callback had already run. GetMessageW returns 0 for a quit and -1 for an error,
    // and both end the loop.
    while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The nested loop has consumed the quit message, so it is posted again with its exit status.
    // Callers then find their result still unset and take their failure path.
    if (!done) PostQuitMessage(static_cast<int>(message.wParam));  // the quit belongs to the outer loop
}

// A string the web view allocated, as UTF-8; empty for none.
std::string take_string(LPWSTR text) {
    // Takes ownership of the text: the caller must not use or free the pointer afterwards.
    if (text == nullptr) return {};
    std::string result = narrow(text);
    CoTaskMemFree(text);
    return result;
}

// Reads until the stream reports no more bytes; a body of 40000 bytes arrives as 16384, 16384 and
// 7232. A null stream gives an empty body, and a failed read ends the loop with what was collected
// so far.
std::string read_stream(IStream* stream) {
    std::string body;
    if (stream == nullptr) return body;
    char chunk[16384];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof(chunk), &read)) && read > 0) body.append(chunk, read);
    return body;
}

}  // namespace

// State of one window, owned by windows_ through a unique_ptr. Its address must stay fixed, since
// the window's user data and the view's callbacks hold it as a raw pointer. There is no destructor
// that closes the controller or destroys the handle, so the owner has to do both first.
struct WebView2WindowHost::HostWindow {
    std::string label;
    bool overlay = false;
    int corner_radius = 0;  // physical pixels; 0 for a rectangular window
    HWND handle = nullptr;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> view;
};

// The pages' commands, one after another in arrival order, off the event loop.
class WebView2WindowHost::BridgeThread {
public:
    BridgeThread() : finished_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this] { run(); }) {}
    // Waits for the running command, turning the message loop meanwhile so a
    // command waiting on the event loop can finish; queued ones are dropped.
    ~BridgeThread() {
        {
            // The flag is set under the lock so the worker cannot miss it between testing its
            // condition and going to sleep.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        // A plain join would block this thread and leave a command waiting on the event loop stuck
        // for good. The result WAIT_OBJECT_0 + 1 means messages arrived, not that the worker
        // ended, so the wait resumes after they are dispatched.
        while (MsgWaitForMultipleObjects(1, &finished_, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        thread_.join();
        CloseHandle(finished_);
    }
    void post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            // Tasks posted after shutdown began are discarded without notice to the caller.
            if (stopping_) return;
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void run() {
        // The event is signalled after the last task has returned, which lets the destructor leave
        // its message loop and join.
        run_tasks();
        SetEvent(finished_);
    }
    void run_tasks() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                // The condition is tested again on waking, which covers spurious wakeups and tasks
                // posted before the wait began.
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                // Stopping is checked before the queue, so tasks still waiting are dropped rather
                // than run.
                if (stopping_) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Runs outside the lock, so post can add tasks while a long command is busy. The next
            // task starts after this one returns, which keeps arrival order.
            task();
        }
    }

    // Members are built in this order, and thread_ must stay last: its thread enters run() at once
    // and uses the mutex, the queue, the flag and the event.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    HANDLE finished_;
    std::thread thread_;
};

WebView2WindowHost::WebView2WindowHost(EventLoop& loop, const std::filesystem::path& program_folder,
                                       const std::filesystem::path& data_folder, HICON icon)
    : loop_(loop), icon_(icon), bridge_(std::make_unique<BridgeThread>()) {
    const auto loader_path = program_folder / L"WebView2Loader.dll";
    loader_ = LoadLibraryW(loader_path.c_str());
    if (loader_ == nullptr)
        throw std::runtime_error("WebView2Loader.dll não foi encontrado ao lado do programa (" +
                                 narrow(loader_path.wstring()) + ")");
    const auto create = reinterpret_cast<CreateEnvironmentWithOptions>(
        reinterpret_cast<void*>(GetProcAddress(loader_, "CreateCoreWebView2EnvironmentWithOptions")));
    if (create == nullptr) throw std::runtime_error("WebView2Loader.dll sem CreateCoreWebView2EnvironmentWithOptions");

    bool done = false;
    // Starts as a failure so that a quit during the wait, which leaves the callback unrun, is
    // reported as an error below.
    HRESULT outcome = E_FAIL;
    auto* handler = EnvironmentCompleted::make([&](HRESULT result, ICoreWebView2Environment* environment) {
        outcome = result;
        if (SUCCEEDED(result) && environment) {
            // The callback's pointer is borrowed, and put() stores it without adding a reference,
            // so one is added here for environment_ to release later.
            environment->AddRef();
            *environment_.put() = environment;
        }
        done = true;
        return S_OK;
    });
    const HRESULT started = create(nullptr, data_folder.c_str(), nullptr, handler);
    // Drops the reference held by this function; the web view keeps its own for as long as the
    // call is pending.
    handler->Release();
    if (FAILED(started))
        throw std::runtime_error("o WebView2 não está disponível: " + system_error_text(static_cast<std::uint32_t>(started)));
    // Creation finishes through a message on this thread, so the loop must turn here. The wait
    // also keeps done and outcome alive while the callback refers to them.
    pump_until(done);
    if (FAILED(outcome) || !environment_)
        throw std::runtime_error("o WebView2 não está disponível: " + system_error_text(static_cast<std::uint32_t>(outcome)));
    // A failure here is not an error: environment12_ stays null and share_capture then does
    // nothing.
    environment_->QueryInterface(kIidEnvironment12, reinterpret_cast<void**>(environment12_.put()));

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = icon_;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = kWindowClass;
    RegisterClassExW(&window_class);
}

WebView2WindowHost::~WebView2WindowHost() {
    // The bridge goes first because a command still running may use the windows, the dispatcher or
    // the event loop.
    bridge_.reset();
    for (auto& [label, window] : windows_) {
        if (window->controller) window->controller->Close();
        // DestroyWindow sends messages to window_procedure, which reads the HostWindow through the
        // user data. The objects are therefore freed by clear() after the loop, not inside it.
        DestroyWindow(window->handle);
    }
    windows_.clear();
    // The COM references are released before FreeLibrary, so that no interface held here outlives
    // the library it was obtained through.
    environment12_.reset();
    environment_.reset();
    if (loader_) FreeLibrary(loader_);
}

void WebView2WindowHost::set_command_dispatcher(Dispatcher dispatcher) {
    // The bridge thread reads this without a lock, so it has to be set before a page can send a
    // command. With no dispatcher, commands are answered with 404.
    dispatcher_ = std::move(dispatcher);
}

void WebView2WindowHost::create_main_window() {
    // 96 DPI is a scale of 1. At 144 DPI the scale is 1.5, so 420 by 490 becomes 630 by 735 and
    // the corner radius 22 becomes 33.
    const double scale = GetDpiForSystem() / 96.0;
    const int width = static_cast<int>(kMainWidth * scale), height = static_cast<int>(kMainHeight * scale);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centres within the work area, which leaves out the taskbar. In a work area of 1920 by 1040,
    // a window of 630 by 735 lands at 645, 152.
    const RECT bounds{work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2,
                      0, 0};
    RECT placed{bounds.left, bounds.top, bounds.left + width, bounds.top + height};
    // The style leaves out WS_VISIBLE, so the window stays hidden until show() is called. A popup
    // has no frame, so the page fills the whole window, and WS_EX_APPWINDOW gives it a taskbar
    // button.
    HostWindow* main =
        create_window("main", "main/index.html", WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU, WS_EX_APPWINDOW, placed);
    if (!main) throw std::runtime_error("a janela principal não pôde ser criada");

    // The page draws its own card on a transparent background; the window is
    // cut to the card's rounded shape.
    ComPtr<ICoreWebView2Controller2> controller2;
    // Where the runtime lacks this interface, the view keeps its default background and setup goes
    // on.
    if (SUCCEEDED(main->controller->QueryInterface(kIidController2, reinterpret_cast<void**>(controller2.put()))))
        controller2->put_DefaultBackgroundColor(Color{0, 0, 0, 0});
    main->corner_radius = static_cast<int>(kMainCornerRadius * scale);
    // Called by hand because the size messages sent during creation came before the radius was
    // set, when apply_shape had nothing to do.
    apply_shape(*main);
    // The page's title bar (CSS app-region: drag) moves the window as a caption would.
    ComPtr<IUnknown> settings, settings9;
    // Both steps may fail on a runtime without these settings. The window then works as before,
    // except that the page's title bar does not drag it.
    if (SUCCEEDED(main->view->get_Settings(reinterpret_cast<void**>(settings.put()))) && settings &&
        SUCCEEDED(settings->QueryInterface(kIidSettings9, reinterpret_cast<void**>(settings9.put()))))
        method_in_slot<PutNonClientRegionSupport>(settings9.get(), kPutNonClientRegionSupportSlot)(settings9.get(), TRUE);
}

void WebView2WindowHost::apply_shape(const HostWindow& window) {
    if (window.corner_radius == 0) return;
    RECT bounds;
    // The region is given in window coordinates starting at 0, 0, so only the size of these screen
    // coordinates is used.
    GetWindowRect(window.handle, &bounds);
    // CreateRoundRectRgn takes the full width and height of the corner ellipse, so a radius of 33
    // is passed as 66.
    const int diameter = 2 * window.corner_radius;
    // The window owns the region from here on.
    SetWindowRgn(window.handle,
                 CreateRoundRectRgn(0, 0, bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1, diameter,
                                    diameter),
                 TRUE);
}

WebView2WindowHost::HostWindow* WebView2WindowHost::find(std::string_view label) {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

WebView2WindowHost::HostWindow* WebView2WindowHost::create_window(const std::string& label, const std::string& page,
                                                                  DWORD style, DWORD ex_style, RECT bounds) {
    auto window = std::make_unique<HostWindow>();
    window->label = label;
    window->handle = CreateWindowExW(ex_style, kWindowClass, L"Quorvelle Print", style, bounds.left, bounds.top,
                                     bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    if (window->handle == nullptr) return nullptr;
    // window_procedure finds its HostWindow through this value. Messages sent inside
    // CreateWindowExW arrive before it is set and see null, which that procedure has to tolerate.
    SetWindowLongPtrW(window->handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));

    bool done = false;
    auto* handler = ControllerCompleted::make([&](HRESULT result, ICoreWebView2Controller* controller) {
        if (SUCCEEDED(result) && controller) {
            controller->AddRef();
            *window->controller.put() = controller;
        }
        done = true;
        return S_OK;
    });
    const HRESULT started = environment_->CreateCoreWebView2Controller(window->handle, handler);
    handler->Release();
    if (SUCCEEDED(started)) pump_until(done);
    // Covers a failed start, a failed callback and a quit during the wait alike, since each leaves
    // the controller null. The window is destroyed while its HostWindow still exists, because its
    // last messages read it.
    if (!window->controller || FAILED(window->controller->get_CoreWebView2(window->view.put())) || !window->view) {
        DestroyWindow(window->handle);
        return nullptr;
    }

    // The unique_ptr is moved into windows_ at the end, so the callbacks capture this raw pointer;
    // the move leaves the object where it is.
    HostWindow* host_window = window.get();
    EventRegistrationToken token{};
    auto* serve_handler = ResourceRequested::make([this, host_window](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        serve(*host_window, args);
        return S_OK;
    });
    // The token is overwritten by the later registrations because no handler is removed: they last
    // as long as the view.
    window->view->add_WebResourceRequested(serve_handler, &token);
    serve_handler->Release();
    // The view raises WebResourceRequested just for addresses that match a filter, so without this
    // one serve would not be called.
    const std::wstring filter = widen(kInterceptedPageOrigin) + L"/*";
    window->view->AddWebResourceRequestedFilter(filter.c_str(), kWebResourceContextAll);
    // The views never leave the pages' origin.
    auto* navigation_handler = NavigationStarting::make([](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        LPWSTR uri = nullptr;
        args->get_Uri(&uri);
        // take_string turns a missing address into an empty string, so the check gets valid text
        // either way.
        if (!is_page_address(take_string(uri), kInterceptedPageOrigin)) args->put_Cancel(TRUE);
        return S_OK;
    });
    window->view->add_NavigationStarting(navigation_handler, &token);
    navigation_handler->Release();
    // Only the page's own process ending loses the page; a view whose browser
    // process ended cannot be reloaded.
    auto* failure_handler = ProcessFailed::make([this, host_window](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        ProcessFailedKind kind{};
        if (SUCCEEDED(args->get_ProcessFailedKind(&kind)) && kind == kProcessFailedRenderExited) on_page_lost(*host_window);
        return S_OK;
    });
    window->view->add_ProcessFailed(failure_handler, &token);
    failure_handler->Release();

    // The size messages of creation came before the controller existed, so the view gets its first
    // bounds here; later ones come from WM_SIZE.
    RECT client;
    GetClientRect(window->handle, &client);
    window->controller->put_Bounds(client);
    // Navigation starts after the filter and handlers are in place; otherwise the first page
    // request would miss serve.
    window->view->Navigate(widen(std::string(kInterceptedPageOrigin) + "/" + page).c_str());
    // From here find() can see the window. Adding it last means queued requests can use its
    // controller and view without testing them for null.
    windows_.emplace(label, std::move(window));
    return host_window;
}

void WebView2WindowHost::serve(HostWindow& window, ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.put()))) return;
    // These stay null when a getter fails, and take_string turns null into empty text.
    LPWSTR raw_uri = nullptr, raw_method = nullptr;
    request->get_Uri(&raw_uri);
    request->get_Method(&raw_method);
    const std::string uri = take_string(raw_uri), method = take_string(raw_method);
    // Removes the origin and its slash, then the query or fragment, so
    // "<origin>/main/index.html?x=1" becomes "main/index.html". The min keeps substr from throwing
    // when the address is shorter than the origin.
    std::string path = uri.substr(std::min(uri.size(), kInterceptedPageOrigin.size() + 1));
    path = path.substr(0, path.find_first_of("?#"));

    // Builds the response on the event loop, where the environment lives. The target is a
    // parameter because commands answer later, after serve has returned. SHCreateMemStream copies
    // the bytes, so the caller may free them afterwards.
    const auto respond = [this](ICoreWebView2WebResourceRequestedEventArgs* target, int status,
                                const std::string& type, const void* data, std::size_t size) {
        ComPtr<IStream> stream;
        *stream.put() = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
        const std::wstring headers = widen("Content-Type: " + type + "\r\nContent-Security-Policy: " +
                                           std::string(kContentSecurityPolicy));
        ComPtr<ICoreWebView2WebResourceResponse> response;
        if (SUCCEEDED(environment_->CreateWebResourceResponse(stream.get(), status, status == 200 ? L"OK" : L"Error",
                                                              headers.c_str(), response.put())))
            target->put_Response(response.get());
    };

    // rfind with position 0 tests for the prefix at the start alone. Other paths are page files
    // and need neither the bridge nor the origin check.
    if (path.rfind(kCommandPrefix, 0) != 0) {
        const auto file = find_ui_file(path);
        if (!file) return respond(args, 404, "text/plain; charset=utf-8", "", 0);
        return respond(args, 200, std::string(mime_type_for(path)), file->data(), file->size());
    }

    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    request->get_Headers(headers.put());
    LPWSTR origin = nullptr, referer = nullptr;
    const bool has_origin = headers && SUCCEEDED(headers->GetHeader(L"Origin", &origin)) && origin;
    const bool has_referer = headers && SUCCEEDED(headers->GetHeader(L"Referer", &referer)) && referer;
    const std::string origin_text = has_origin ? take_string(origin) : "";
    const std::string referer_text = has_referer ? take_string(referer) : "";
    // A missing header is passed as null, so the check can tell it from one that is present but
    // empty. Refusal happens before the body is read or a command is queued.
    if (method != "POST" || !is_request_from_pages(has_origin ? origin_text.c_str() : nullptr,
                                                   has_referer ? referer_text.c_str() : nullptr,
                                                   kInterceptedPageOrigin)) {
        const std::string refused = "pedido recusado";
        return respond(args, 403, "text/plain; charset=utf-8", refused.data(), refused.size());
    }
    ComPtr<IStream> content;
    request->get_Content(content.put());
    std::string body = read_stream(content.get());

    // The reply comes later, from the bridge thread, by way of the event loop.
    ComPtr<ICoreWebView2Deferral> deferral;
    // The deferral keeps the request open after this handler returns; without it the web view
    // would go on before the reply exists.
    if (FAILED(args->GetDeferral(deferral.put()))) return;
    // The arguments are borrowed for the length of the callback, so this reference carries them to
    // the reply, which releases it.
    args->AddRef();
    // std::function needs captures it can copy, so the arguments and the deferral travel in one
    // shared object that both lambdas hold.
    auto pending = std::make_shared<std::pair<ICoreWebView2WebResourceRequestedEventArgs*, ComPtr<ICoreWebView2Deferral>>>(
        args, std::move(deferral));
    // Name, body and label are owned by the task, so the bridge thread does not touch the
    // HostWindow or the request. "ipc/get_capture" gives the name "get_capture".
    bridge_->post([this, pending, respond, name = path.substr(kCommandPrefix.size()), body = std::move(body),
                   label = window.label] {
        auto reply = std::make_shared<Reply>(dispatcher_ ? dispatcher_(name, body, label) : Reply::not_handled());
        // The web view's objects belong to the event loop thread, so the bridge thread posts the
        // answer there instead of sending it itself.
        loop_.post([pending, reply, respond] {
            auto* target = pending->first;
            switch (reply->kind) {
                case Reply::Kind::Json: respond(target, 200, "application/json", reply->text.data(), reply->text.size()); break;
                case Reply::Kind::Bytes:
                    respond(target, 200, "application/octet-stream", reply->bytes.data(), reply->bytes.size());
                    break;
                case Reply::Kind::Error:
                    respond(target, 500, "text/plain; charset=utf-8", reply->text.data(), reply->text.size());
                    break;
                case Reply::Kind::NotHandled: respond(target, 404, "text/plain; charset=utf-8", "", 0); break;
            }
            // Complete hands the response to the page, so it must follow put_Response; the
            // reference taken in serve is given up last.
            pending->second->Complete();
            target->Release();
        });
    });
}

void WebView2WindowHost::on_page_lost(HostWindow& window) {
    // A shown overlay without its page would cover the monitor and hold the
    // keyboard with nothing left to answer a key.
    if (window.overlay) ShowWindow(window.handle, SW_HIDE);
    window.view->Reload();
    // The handler is told after the reload was requested, which does not mean the new page has
    // finished loading.
    if (page_lost_) page_lost_(window.label);
}

void WebView2WindowHost::set_page_lost_handler(PageLostHandler handler) {
    page_lost_ = std::move(handler);
}

void WebView2WindowHost::queue(std::string_view label, std::function<void(HostWindow&)> request) {
    // The label is copied because the caller's view may be gone when the task runs. The lookup
    // happens at that moment, and a label without a window drops the request silently.
    loop_.post([this, label = std::string(label), request = std::move(request)] {
        if (HostWindow* window = find(label)) request(*window);
    });
}

bool WebView2WindowHost::exists(std::string_view label) {
    bool found = false;
    // Capturing by reference is sound because the call waits for the lambda, which runs where
    // windows_ may be read.
    loop_.run_and_wait([&] { found = find(label) != nullptr; });
    return found;
}

std::optional<bool> WebView2WindowHost::is_visible(std::string_view label) {
    std::optional<bool> visible;
    loop_.run_and_wait([&] {
        // Stays empty when there is no such window, which is distinct from false for a hidden one.
        // A minimized window still counts as visible.
        if (HostWindow* window = find(label)) visible = IsWindowVisible(window->handle) != 0;
    });
    return visible;
}

std::vector<std::string> WebView2WindowHost::labels() {
    std::vector<std::string> result;
    loop_.run_and_wait([&] {
        // The map is ordered, so the labels come out sorted.
        for (const auto& [label, window] : windows_) result.push_back(label);
    });
    return result;
}

bool WebView2WindowHost::create_overlay(std::string_view label) {
    bool created = false;
    loop_.run_and_wait([&] {
        // An existing label leaves created false, so false means that no new window was made, not
        // that none exists.
        if (find(label)) return;
        // The window starts hidden at a provisional 800 by 600; move and resize can place it
        // before it is shown.
        HostWindow* window = create_window(std::string(label), "overlay/overlay.html", WS_POPUP,
                                           WS_EX_TOPMOST | WS_EX_TOOLWINDOW, RECT{0, 0, 800, 600});
        if (window) window->overlay = true;
        created = window != nullptr;
    });
    return created;
}

void WebView2WindowHost::show(std::string_view label) {
    queue(label, [](HostWindow& w) { ShowWindow(w.handle, SW_SHOW); });
}

void WebView2WindowHost::hide(std::string_view label) {
    queue(label, [](HostWindow& w) { ShowWindow(w.handle, SW_HIDE); });
}

void WebView2WindowHost::minimize(std::string_view label) {
    queue(label, [](HostWindow& w) { ShowWindow(w.handle, SW_MINIMIZE); });
}

void WebView2WindowHost::unminimize(std::string_view label) {
    queue(label, [](HostWindow& w) {
        // SW_RESTORE would also show a window that is merely hidden, so it is limited to minimized
        // ones.
        if (IsIconic(w.handle)) ShowWindow(w.handle, SW_RESTORE);
    });
}

void WebView2WindowHost::focus(std::string_view label) {
    queue(label, [](HostWindow& w) {
        // Bringing the window forward does not put the keyboard in the page, so focus is then
        // moved into the view.
        SetForegroundWindow(w.handle);
        w.controller->MoveFocus(0);  // programmatic
    });
}

void WebView2WindowHost::set_always_on_top(std::string_view label, bool on_top) {
    queue(label, [on_top](HostWindow& w) {
        // The zeros for position and size are ignored because of the flags, and SWP_NOACTIVATE
        // keeps the focus where it is.
        SetWindowPos(w.handle, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    });
}

void WebView2WindowHost::move(std::string_view label, std::int32_t x, std::int32_t y) {
    queue(label, [x, y](HostWindow& w) {
        // Screen coordinates in physical pixels; they can be negative on a monitor left of or
        // above the primary one.
        SetWindowPos(w.handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

void WebView2WindowHost::resize(std::string_view label, std::uint32_t width, std::uint32_t height) {
    queue(label, [width, height](HostWindow& w) {
        SetWindowPos(w.handle, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

void WebView2WindowHost::emit(std::string_view label, std::string_view event, std::string payload_json) {
    // The script is built on the caller's thread and owned by the task, so the event and label
    // views need not outlive the call.
    queue(label, [script = widen(event_script(event, payload_json))](HostWindow& w) {
        w.view->ExecuteScript(script.c_str(), nullptr);
    });
}

void WebView2WindowHost::share_capture(std::string_view label, std::size_t index, const CaptureBuffer& buffer) {
    // Four bytes per pixel, multiplied in 64 bits: 1920 by 1080 gives 8294400.
    const std::uint64_t size = std::uint64_t{buffer.width} * buffer.height * 4;
    // The size must match the bytes exactly because the page reads the buffer by the width and
    // height sent along with it.
    if (!environment12_ || size == 0 || size != buffer.bytes.size()) return;
    // Shared buffers are made and posted on the event loop; the bytes go with the request.
    queue(label, [this, index, width = buffer.width, height = buffer.height,
                  bytes = buffer.bytes](HostWindow& w) {
        ComPtr<IUnknown> view17;
        // Asked for at run time: a view without this interface ends the task before a buffer is
        // made.
        if (FAILED(w.view->QueryInterface(kIidWebView17, reinterpret_cast<void**>(view17.put())))) return;
        ComPtr<ICoreWebView2SharedBuffer> shared;
        BYTE* memory = nullptr;
        const auto create = method_in_slot<CreateSharedBuffer>(environment12_.get(), kCreateSharedBufferSlot);
        if (FAILED(create(environment12_.get(), bytes.size(), shared.put())) || FAILED(shared->get_Buffer(&memory)))
            return;  // the page asks with get_capture
        // The copy is finished before the buffer is posted, since the page gets read-only access
        // and may read it at once.
        std::memcpy(memory, bytes.data(), bytes.size());
        const std::wstring description =
            widen(nlohmann::json{{"index", index}, {"width", width}, {"height", height}}.dump());
        const auto post = method_in_slot<PostSharedBufferToScript>(view17.get(), kPostSharedBufferToScriptSlot);
        post(view17.get(), shared.get(), kSharedBufferReadOnly, description.c_str());
        // The memory lives on while the page holds the buffer.
    });
}

bool WebView2WindowHost::quit(int exit_status) {
    return loop_.quit(exit_status);
}

LRESULT CALLBACK WebView2WindowHost::window_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* window = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    switch (message) {
        case WM_SIZE:
            // Sizes can arrive before the user data or the controller is set; create_window
            // applies the bounds itself in that case.
            if (window && window->controller) {
                RECT client;
                GetClientRect(handle, &client);
                window->controller->put_Bounds(client);
                // The region has a fixed size, so without cutting it again a grown window would
                // stay clipped to its old shape.
                apply_shape(*window);
            }
            return 0;
        case WM_CLOSE:
            // A close request (Alt+F4) hides the window: the tray brings it back.
            ShowWindow(handle, SW_HIDE);
            // Returning here keeps DefWindowProcW from destroying the window, which would leave
            // its HostWindow with a dead handle.
            return 0;
        default: return DefWindowProcW(handle, message, wparam, lparam);
    }
}

}  // namespace quorvelle::windows_host

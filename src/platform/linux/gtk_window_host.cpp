#include "platform/linux/gtk_window_host.hpp"

#include <gdk/gdkx.h>

#include <algorithm>

#include "host/product.hpp"
#include "platform/linux/app_icon.hpp"
#include "platform/linux/capture_share_message.hpp"
#include "platform/linux/finished_image_message.hpp"
#include "platform/linux/frozen_picture.hpp"
#include "platform/linux/gl_left_to_web_processes.hpp"
#include "platform/linux/main_loop.hpp"
#include "platform/linux/main_window_shape.hpp"
#include "platform/linux/overlay_presentation.hpp"
#include "capture/overlay_label.hpp"
#include "pages/event_script.hpp"
#include "pages/ui_files.hpp"
#include "platform/linux/page_web_views.hpp"
#include "platform/linux/session_services.hpp"
#include "platform/linux/window_drag.hpp"

namespace quorvelle::linux_host {

namespace {

constexpr const char* kMainLabel = "main";
constexpr const char* kMainPage = "quorvelle://app/main/index.html";
constexpr int kMainWidth = 420;
constexpr int kMainHeight = 490;
// The corner radius of the main page's card (.home in ui/main/main.css).
constexpr int kMainCornerRadius = 22;
constexpr std::string_view kOverlayTitleSuffix = " — Captura";
constexpr const char* kOverlayPage = "quorvelle://app/overlay/overlay.html";

// GTK places and sizes windows in logical pixels; the program speaks physical ones.
int to_logical(GtkWidget* window, std::int64_t physical) {
    const int scale = std::max(1, gtk_widget_get_scale_factor(window));
    return static_cast<int>(physical / scale);
}

guint32 server_time(GtkWidget* window) {
    GdkWindow* surface = gtk_widget_get_window(window);
    if (surface != nullptr && GDK_IS_X11_WINDOW(surface)) return gdk_x11_get_server_time(surface);
    return GDK_CURRENT_TIME;
}

// The first frame after an overlay maps may come before the web view has drawn:
// make that frame the page's own black instead of the theme's light background.
void paint_black_until_page_draws(GtkWidget* window) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window { background-color: #000; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

}  // namespace

struct GtkWindowHost::HostWindow {
    std::string label;
    GtkWidget* window;
    GtkWidget* view;
    bool overlay;
    // Where the window was last asked to be, in logical pixels.
    int x = 0;
    int y = 0;
    // An overlay mapped off-screen until its page has drawn (see present_overlay).
    bool presenting = false;
    // An overlay's capture painted by the host until the page lies over it;
    // overlays only.
    std::unique_ptr<FrozenPicture> frozen{};
};

GtkWindowHost::GtkWindowHost(Options options)
    : options_(std::move(options)),
      scheme_(find_ui_file,
              [this](WebKitWebView* view) -> std::optional<std::string> {
                  for (const auto& w : windows_)
                      if (w->view == GTK_WIDGET(view)) return w->label;
                  return std::nullopt;
              },
              options_.max_command_body_bytes),
      alive_(std::make_shared<GtkWindowHost*>(this)) {
    context_ = create_page_context(options_.web_data_dir, options_.page_extensions_dir, scheme_);
    // The web processes start with the first page loaded, after this.
    leave_gl_to_web_processes();
    use_app_icon_for_windows();
}

GtkWindowHost::~GtkWindowHost() {
    alive_.reset();
    page_lost_ = nullptr;
    stop_commands();
    for (const auto& w : windows_) {
        keyboard_.release_from(w->window);
        gtk_widget_destroy(w->window);
    }
    windows_.clear();
    g_object_unref(context_);
}

void GtkWindowHost::set_command_dispatcher(PageScheme::Dispatcher dispatcher) {
    scheme_.set_dispatcher(std::move(dispatcher));
}

void GtkWindowHost::stop_commands() {
    scheme_.stop_commands();
}

GtkWindowHost::HostWindow& GtkWindowHost::add_window(std::string label, GtkWidget* window,
                                                     bool overlay) {
    WebKitWebView* related = windows_.empty() ? nullptr : WEBKIT_WEB_VIEW(windows_.front()->view);
    GtkWidget* view = create_page_view(context_, !overlay, related);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show(view);
    gtk_widget_grab_focus(view);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), this);
    windows_.push_back(std::make_unique<HostWindow>(HostWindow{std::move(label), window, view, overlay}));
    return *windows_.back();
}

void GtkWindowHost::create_main_window() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), std::string(kProductName).c_str());
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    // Transparent: a visual with alpha, and GTK paints no background of its own.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
        gtk_widget_set_visual(window, rgba);
    gtk_widget_set_app_paintable(window, TRUE);
    round_corners_without_compositor(window, kMainCornerRadius);
    // A close request from the system hides the window; the tray brings it back.
    g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);

    HostWindow& main = add_window(kMainLabel, window, false);
    gtk_widget_set_size_request(main.view, kMainWidth, kMainHeight);
    enable_drag_regions(GTK_WINDOW(window), WEBKIT_WEB_VIEW(main.view));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(main.view), kMainPage);
}

bool GtkWindowHost::create_overlay(std::string_view label) {
    bool created = false;
    run_on_main_loop([&] {
        if (find(label) != nullptr) return;
        // On X11 an override-redirect popup: the window manager neither moves it
        // back inside a monitor nor decorates it, so it lies exactly over its
        // monitor. Wayland places no window where a program asks: there the
        // overlay is a window made full-screen on its monitor when shown.
        GtkWidget* window = gtk_window_new(wayland_session() ? GTK_WINDOW_TOPLEVEL : GTK_WINDOW_POPUP);
        gtk_window_set_title(GTK_WINDOW(window),
                             (std::string(kProductName) + std::string(kOverlayTitleSuffix)).c_str());
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
        gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
        gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
        paint_black_until_page_draws(window);
        gtk_widget_add_events(window, GDK_ENTER_NOTIFY_MASK);
        g_signal_connect(window, "enter-notify-event", G_CALLBACK(on_overlay_entered), this);
        HostWindow& overlay = add_window(std::string(label), window, true);
        // Made with the overlay, so the first capture after start finds it ready.
        overlay.frozen = std::make_unique<FrozenPicture>();
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(overlay.view), kOverlayPage);
        created = true;
    });
    return created;
}

gboolean GtkWindowHost::on_overlay_entered(GtkWidget* window, GdkEvent*, gpointer host) {
    // The keyboard follows the pointer to the overlay it enters, while a capture is shown.
    auto& self = *static_cast<GtkWindowHost*>(host);
    if (self.keyboard_.owner() != nullptr) self.keyboard_.give_to(window);
    return FALSE;
}

gboolean GtkWindowHost::on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer host) {
    auto body = finished_image_body(message);
    if (!body) return FALSE;
    static_cast<GtkWindowHost*>(host)->scheme_.run_from_view(view, "copy_pixels", std::move(body));
    return TRUE;
}

void GtkWindowHost::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                              gpointer host) {
    auto& self = *static_cast<GtkWindowHost*>(host);
    const auto lost = std::find_if(self.windows_.begin(), self.windows_.end(),
                                   [view](const auto& w) { return w->view == GTK_WIDGET(view); });
    if (lost == self.windows_.end()) return;
    HostWindow& w = **lost;
    // A shown overlay without its page would cover the monitor and hold the
    // keyboard with nothing left to answer a key.
    if (w.overlay) self.hide_window(w);
    webkit_web_view_reload(view);
    if (self.page_lost_) self.page_lost_(w.label);
}

void GtkWindowHost::set_page_lost_handler(PageLostHandler handler) {
    page_lost_ = std::move(handler);
}

GtkWindowHost::HostWindow* GtkWindowHost::find(std::string_view label) {
    for (const auto& w : windows_)
        if (w->label == label) return w.get();
    return nullptr;
}

GtkWindow* GtkWindowHost::gtk_window(std::string_view label) {
    HostWindow* w = find(label);
    return w ? GTK_WINDOW(w->window) : nullptr;
}

WebKitWebView* GtkWindowHost::web_view(std::string_view label) {
    HostWindow* w = find(label);
    return w ? WEBKIT_WEB_VIEW(w->view) : nullptr;
}

void GtkWindowHost::queue(std::string_view label,
                          std::function<void(GtkWindowHost&, HostWindow&)> action) {
    std::weak_ptr<GtkWindowHost*> alive = alive_;
    post_to_main_loop([alive, label = std::string(label), action = std::move(action)] {
        const auto host = alive.lock();
        if (!host) return;
        if (HostWindow* w = (*host)->find(label)) action(**host, *w);
    });
}

bool GtkWindowHost::exists(std::string_view label) {
    bool found = false;
    run_on_main_loop([&] { found = find(label) != nullptr; });
    return found;
}

std::optional<bool> GtkWindowHost::is_visible(std::string_view label) {
    std::optional<bool> visible;
    run_on_main_loop([&] {
        if (HostWindow* w = find(label)) visible = gtk_widget_get_visible(w->window) != FALSE;
    });
    return visible;
}

std::vector<std::string> GtkWindowHost::labels() {
    std::vector<std::string> result;
    run_on_main_loop([&] {
        for (const auto& w : windows_) result.push_back(w->label);
    });
    return result;
}

void GtkWindowHost::show(std::string_view label) {
    queue(label, [](GtkWindowHost&, HostWindow& w) {
        if (!w.overlay) {
            gtk_widget_show(w.window);
            return;
        }
        if (gtk_widget_get_mapped(w.window)) {
            gdk_window_raise(gtk_widget_get_window(w.window));
            return;
        }
        if (wayland_session()) {
            show_full_screen(w);
            return;
        }
        w.presenting = true;
        present_overlay(w.window, WEBKIT_WEB_VIEW(w.view), [&w] {
            w.presenting = false;
            gtk_window_move(GTK_WINDOW(w.window), w.x, w.y);
            gdk_window_move(gtk_widget_get_window(w.window), w.x, w.y);
            gdk_window_raise(gtk_widget_get_window(w.window));
            // The page lies over its frozen picture now (X handles the requests in order).
            if (w.frozen) w.frozen->hide();
        });
    });
}

void GtkWindowHost::hide(std::string_view label) {
    queue(label, [](GtkWindowHost& host, HostWindow& w) { host.hide_window(w); });
}

void GtkWindowHost::hide_window(HostWindow& w) {
    w.presenting = false;
    if (w.frozen) w.frozen->hide();
    keyboard_.release_from(w.window);
    gtk_widget_hide(w.window);
}

void GtkWindowHost::minimize(std::string_view label) {
    queue(label, [](GtkWindowHost&, HostWindow& w) { gtk_window_iconify(GTK_WINDOW(w.window)); });
}

void GtkWindowHost::unminimize(std::string_view label) {
    queue(label, [](GtkWindowHost&, HostWindow& w) { gtk_window_deiconify(GTK_WINDOW(w.window)); });
}

void GtkWindowHost::focus(std::string_view label) {
    queue(label, [](GtkWindowHost& host, HostWindow& w) {
        if (!gtk_widget_get_visible(w.window)) return;
        gtk_widget_grab_focus(w.view);
        if (w.overlay) {
            host.keyboard_.give_to(w.window);
        } else {
            gtk_window_present_with_time(GTK_WINDOW(w.window), server_time(w.window));
        }
    });
}

void GtkWindowHost::set_always_on_top(std::string_view label, bool on_top) {
    queue(label, [on_top](GtkWindowHost&, HostWindow& w) {
        gtk_window_set_keep_above(GTK_WINDOW(w.window), on_top);
        if (on_top && w.overlay && gtk_widget_get_mapped(w.window))
            gdk_window_raise(gtk_widget_get_window(w.window));
    });
}

void GtkWindowHost::show_full_screen(HostWindow& overlay) {
    // Overlay i covers monitor i: the Wayland screen service numbers the
    // captures in GDK's monitor order.
    const auto index = overlay_index(overlay.label);
    GdkDisplay* display = gtk_widget_get_display(overlay.window);
    const int monitors = gdk_display_get_n_monitors(display);
    const int monitor = index && *index < static_cast<std::size_t>(monitors) ? static_cast<int>(*index) : 0;
    gtk_window_fullscreen_on_monitor(GTK_WINDOW(overlay.window), gtk_widget_get_screen(overlay.window), monitor);
    gtk_widget_show(overlay.window);
    gtk_window_present(GTK_WINDOW(overlay.window));
}

void GtkWindowHost::move(std::string_view label, std::int32_t x, std::int32_t y) {
    queue(label, [x, y](GtkWindowHost&, HostWindow& w) {
        w.x = to_logical(w.window, x);
        w.y = to_logical(w.window, y);
        if (!w.presenting) gtk_window_move(GTK_WINDOW(w.window), w.x, w.y);
    });
}

void GtkWindowHost::resize(std::string_view label, std::uint32_t width, std::uint32_t height) {
    queue(label, [width, height](GtkWindowHost&, HostWindow& w) {
        if (w.overlay && wayland_session()) return;  // full-screen: its monitor sizes it
        const int logical_width = to_logical(w.window, width);
        const int logical_height = to_logical(w.window, height);
        // The page asks for exactly this size, so a window that the user may not
        // resize follows too; the window itself is shrunk to it when it was larger.
        gtk_widget_set_size_request(w.view, logical_width, logical_height);
        gtk_window_resize(GTK_WINDOW(w.window), logical_width, logical_height);
    });
}

void GtkWindowHost::share_capture(std::string_view label, std::size_t index,
                                  const CaptureBuffer& buffer) {
    if (!options_.page_extensions_dir) return;
    UserMessagePtr message = capture_share_message(index, buffer);
    if (!message) return;
    queue(label, [message](GtkWindowHost&, HostWindow& w) {
        webkit_web_view_send_message_to_page(WEBKIT_WEB_VIEW(w.view), message.get(), nullptr,
                                             nullptr, nullptr);
    });
}

void GtkWindowHost::show_frozen(std::string_view label, const MonitorRect& rect,
                                std::shared_ptr<const CaptureBuffer> pixels) {
    if (wayland_session()) return;  // no window lies where a program puts it there
    queue(label, [rect, pixels = std::move(pixels)](GtkWindowHost&, HostWindow& w) mutable {
        if (!w.frozen || gtk_widget_get_mapped(w.window)) return;
        w.frozen->show(to_logical(w.window, rect.x), to_logical(w.window, rect.y), std::move(pixels));
    });
}

void GtkWindowHost::emit(std::string_view label, std::string_view event, std::string payload_json) {
    queue(label, [script = event_script(event, payload_json)](GtkWindowHost&, HostWindow& w) {
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(w.view), script.c_str(), -1, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
}

bool GtkWindowHost::quit(int exit_status) {
    if (!options_.end_loop) return false;
    std::weak_ptr<GtkWindowHost*> alive = alive_;
    post_to_main_loop([alive, exit_status] {
        if (const auto host = alive.lock()) (*host)->options_.end_loop(exit_status);
    });
    return true;
}

}  // namespace quorvelle::linux_host

#include "platform/linux/overlay_presentation.hpp"

#include <memory>

namespace quorvelle::linux_host {
namespace {

constexpr guint kLongestWaitMs = 400;
constexpr const char* kTwoFrames =
    "await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));";

// One presentation in progress: whichever comes first, the page's answer or
// the time limit, moves the window; the other then finds nothing to do.
struct Presentation {
    GtkWidget* window;
    gulong unmap_handler = 0;
    guint time_limit = 0;
    std::function<void()> move_into_place;

    void finish(bool move) {
        if (!window) return;
        g_signal_handler_disconnect(window, unmap_handler);
        if (time_limit != 0) g_source_remove(time_limit);
        time_limit = 0;
        GtkWidget* shown = window;
        window = nullptr;
        if (move) move_into_place();
        g_object_unref(shown);
    }
};

using PresentationPtr = std::shared_ptr<Presentation>;

// Moves the X window itself: GTK keeps its own idea of where the window is (in
// place), which the window then returns to.
void place_off_screen(GtkWidget* window) {
    GdkWindow* surface = gtk_widget_get_window(window);
    // Monitors never lie left of or above the screen's origin.
    gdk_window_move(surface, -gdk_window_get_width(surface) - 64, -gdk_window_get_height(surface) - 64);
}

}  // namespace

void present_overlay(GtkWidget* window, WebKitWebView* view, std::function<void()> move_into_place) {
    auto presentation = std::make_shared<Presentation>();
    presentation->window = GTK_WIDGET(g_object_ref(window));
    presentation->move_into_place = std::move(move_into_place);
    auto* on_unmap = new PresentationPtr(presentation);
    presentation->unmap_handler = g_signal_connect_data(
        window, "unmap",
        G_CALLBACK(+[](GtkWidget*, gpointer data) { (*static_cast<PresentationPtr*>(data))->finish(false); }),
        on_unmap, [](gpointer data, GClosure*) { delete static_cast<PresentationPtr*>(data); },
        GConnectFlags{});
    presentation->time_limit = g_timeout_add_full(
        G_PRIORITY_DEFAULT, kLongestWaitMs,
        [](gpointer data) {
            auto& self = **static_cast<PresentationPtr*>(data);
            self.time_limit = 0;  // this source ends with the call
            self.finish(true);
            return G_SOURCE_REMOVE;
        },
        new PresentationPtr(presentation), [](gpointer data) { delete static_cast<PresentationPtr*>(data); });

    // Off-screen before the map, and again after it in case GTK placed the window
    // while showing it: the server maps and moves it before anything is drawn.
    gtk_widget_realize(window);
    place_off_screen(window);
    gtk_widget_show(window);
    place_off_screen(window);
    webkit_web_view_call_async_javascript_function(
        view, kTwoFrames, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<PresentationPtr> presentation(static_cast<PresentationPtr*>(data));
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, nullptr);
            if (value) g_object_unref(value);
            (*presentation)->finish(true);
        },
        new PresentationPtr(presentation));
}

}  // namespace quorvelle::linux_host

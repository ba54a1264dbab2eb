#include "platform/linux/window_drag.hpp"

#include <string>

namespace quorvelle::linux_host {
namespace {

struct Press {
    GtkWindow* window;
    double root_x;
    double root_y;
    guint32 time;
};

std::string hit_test_script(double x, double y) {
    return "(() => { const e = document.elementFromPoint(" + std::to_string(x) + ", " +
           std::to_string(y) +
           "); return !!e && !!e.closest('[data-drag-region]') && !e.closest('[data-no-drag]'); })()";
}

void on_hit_test(GObject* view, GAsyncResult* result, gpointer data) {
    auto* press = static_cast<Press*>(data);
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value != nullptr) {
        if (jsc_value_is_boolean(value) && jsc_value_to_boolean(value) &&
            gtk_widget_get_mapped(GTK_WIDGET(press->window))) {
            gtk_window_begin_move_drag(press->window, GDK_BUTTON_PRIMARY,
                                       static_cast<gint>(press->root_x),
                                       static_cast<gint>(press->root_y), press->time);
        }
        g_object_unref(value);
    }
    g_object_unref(press->window);
    delete press;
}

gboolean on_press(GtkWidget* view, GdkEventButton* event, gpointer window) {
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    auto* press = new Press{GTK_WINDOW(g_object_ref(window)), event->x_root, event->y_root,
                            event->time};
    const std::string script = hit_test_script(event->x, event->y);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.c_str(), -1, nullptr,
                                        nullptr, nullptr, on_hit_test, press);
    return FALSE;  // the page sees the press as well
}

}  // namespace

void enable_drag_regions(GtkWindow* window, WebKitWebView* view) {
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), window);
}

}  // namespace quorvelle::linux_host

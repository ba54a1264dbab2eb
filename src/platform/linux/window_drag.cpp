/*
 * Turns a primary-button press on a marked part of the page into a window-manager move. The press
 * handler only gathers coordinates and asks the page what lies under them; the answer arrives
 * later, in an asynchronous callback, and the move starts there. What the callback needs therefore
 * travels in a heap record of its own, while the per-window record lives as long as the window.
 */
#include "platform/linux/window_drag.hpp"

#include <string>

namespace quorvelle::linux_host {
namespace {

struct DragRegions {
    GtkWindow* window;
    WebKitWebView* view;
    GtkGesture* presses;
};

// One press waiting for the page's answer; on_hit_test owns it and frees it.
struct Press {
    GtkWindow* window;
    double root_x;
    double root_y;
    guint32 time;
};

// closest() starts at the element itself and climbs its ancestors, so a span inside a button is
// refused even within a drag region. The leading !!e makes a point with no element give false
// instead of throwing.
std::string hit_test_script(double x, double y) {
    return "(() => { const e = document.elementFromPoint(" + std::to_string(x) + ", " +
           std::to_string(y) +
           "); return !!e && !!e.closest('[data-drag-region]') &&"
           " !e.closest('[data-no-drag], button, a, input, select, textarea, [contenteditable]'); })()";
}

void on_hit_test(GObject* view, GAsyncResult* result, gpointer data) {
    auto* press = static_cast<Press*>(data);
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value != nullptr) {
        // The window may have been hidden while the script ran, so it is checked again here.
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

// Seen before the web view handles the press (capture phase), which it leaves
// to the page as well.
void on_pressed(GtkGestureMultiPress* gesture, gint presses, gdouble, gdouble, gpointer data) {
    auto* regions = static_cast<DragRegions*>(data);
    const GdkEvent* event = gtk_gesture_get_last_event(
        GTK_GESTURE(gesture), gtk_gesture_single_get_current_sequence(GTK_GESTURE_SINGLE(gesture)));
    // The second press of a double click arrives with a count of 2 and starts no move.
    if (presses != 1 || event == nullptr) return;
    double root_x = 0, root_y = 0, x = 0, y = 0;
    gdk_event_get_root_coords(event, &root_x, &root_y);
    // The press in the web view's own coordinates, which are the page's.
    gdk_event_get_coords(event, &x, &y);
    gint view_x = 0, view_y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(regions->window), GTK_WIDGET(regions->view),
                                     static_cast<gint>(x), static_cast<gint>(y), &view_x, &view_y);
    // The reference keeps the window alive until on_hit_test drops it.
    auto* press = new Press{GTK_WINDOW(g_object_ref(regions->window)), root_x, root_y,
                            gdk_event_get_time(event)};
    const std::string script = hit_test_script(view_x, view_y);
    webkit_web_view_evaluate_javascript(regions->view, script.c_str(), -1, nullptr, nullptr,
                                        nullptr, on_hit_test, press);
}

}  // namespace

void enable_drag_regions(GtkWindow* window, WebKitWebView* view) {
    GtkGesture* presses = gtk_gesture_multi_press_new(GTK_WIDGET(window));
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(presses), GDK_BUTTON_PRIMARY);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(presses), GTK_PHASE_CAPTURE);
    auto* regions = new DragRegions{window, view, presses};
    g_signal_connect(presses, "pressed", G_CALLBACK(on_pressed), regions);
    // The gesture and this record go with the window.
    g_object_set_data_full(G_OBJECT(window), "quorvelle-drag-regions", regions, [](gpointer data) {
        auto* regions = static_cast<DragRegions*>(data);
        g_object_unref(regions->presses);
        delete regions;
    });
}

}  // namespace quorvelle::linux_host

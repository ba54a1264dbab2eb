#include "platform/linux/gtk_save_dialog.hpp"

#include "platform/linux/main_loop.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <future>

namespace quorvelle::linux_host {
namespace {

using Answer = std::optional<std::filesystem::path>;

GtkFileChooserNative* build_dialog(const SaveDialogRequest& request) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request.title.c_str(), nullptr,
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(request.start_folder, error);
    if (!error) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());

    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    for (const std::string& extension : request.filter_extensions) {
        gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
    return dialog;
}

Answer answer_of(GtkNativeDialog* dialog, gint response) {
    if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
    gchar* file_name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (!file_name) return std::nullopt;
    std::filesystem::path path(file_name);
    g_free(file_name);
    return path;
}

void deliver_answer(GtkNativeDialog* dialog, gint response, gpointer promise) {
    auto* answer = static_cast<std::promise<Answer>*>(promise);
    answer->set_value(answer_of(dialog, response));
    delete answer;
    g_object_unref(dialog);
}

// GTK's own dialog, which stands in for the desktop's when there is no portal,
// sizes itself from the font and its remembered size: with large fonts it grew
// past small screens, its Save and Cancel buttons out of reach. It is kept
// within the work area of the monitor it opens on, centred there.
void fit_to_monitor(GtkWindow* dialog) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(dialog));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    GdkGeometry limits{};
    limits.max_width = std::max(1, area.width * 19 / 20);
    limits.max_height = std::max(1, area.height * 19 / 20);
    gtk_window_set_geometry_hints(dialog, nullptr, &limits, GDK_HINT_MAX_SIZE);
    gtk_window_set_position(dialog, GTK_WIN_POS_CENTER);
}

// Builds and shows the dialog, and fits GTK's own dialog, should it stand in,
// to its monitor.
GtkFileChooserNative* show_fitted(const SaveDialogRequest& request) {
    GList* before = gtk_window_list_toplevels();
    GtkFileChooserNative* dialog = build_dialog(request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    GList* after = gtk_window_list_toplevels();
    for (GList* window = after; window; window = window->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(window->data) && !g_list_find(before, window->data))
            fit_to_monitor(GTK_WINDOW(window->data));
    }
    g_list_free(before);
    g_list_free(after);
    return dialog;
}

}  // namespace

std::optional<std::filesystem::path> GtkSaveDialogService::ask(const SaveDialogRequest& request) {
    auto* promise = new std::promise<Answer>();
    std::future<Answer> answer = promise->get_future();
    post_to_main_loop([&request, promise] {
        GtkFileChooserNative* dialog = show_fitted(request);
        g_signal_connect(dialog, "response", G_CALLBACK(deliver_answer), promise);
    });
    return answer.get();
}

}  // namespace quorvelle::linux_host

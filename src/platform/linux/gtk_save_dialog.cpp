#include "platform/linux/gtk_save_dialog.hpp"

#include "platform/linux/main_loop.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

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

// One open dialog and the worker waiting for it. The dialog and its reference
// belong to the main loop; the answer is handed over under the lock.
struct PendingDialog {
    GtkFileChooserNative* dialog = nullptr;  // main loop only; dropped once answered or closed
    std::mutex mutex;
    std::condition_variable_any answered;
    std::optional<Answer> answer;

    void finish(Answer value) {
        {
            std::lock_guard lock(mutex);
            answer = std::move(value);
        }
        answered.notify_all();
    }
    // Main loop.
    void drop_dialog() {
        if (!dialog) return;
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
        g_object_unref(dialog);
        dialog = nullptr;
    }
};
using PendingRef = std::shared_ptr<PendingDialog>;

void deliver_answer(GtkNativeDialog* dialog, gint response, gpointer data) {
    PendingDialog& pending = **static_cast<PendingRef*>(data);
    pending.finish(answer_of(dialog, response));
    pending.drop_dialog();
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

std::optional<std::filesystem::path> GtkSaveDialogService::ask(const SaveDialogRequest& request,
                                                               std::stop_token stop) {
    auto pending = std::make_shared<PendingDialog>();
    post_to_main_loop([request, pending] {
        {
            std::lock_guard lock(pending->mutex);
            if (pending->answer) return;  // stopped before the dialog was shown
        }
        pending->dialog = show_fitted(request);
        g_signal_connect_data(pending->dialog, "response", G_CALLBACK(deliver_answer),
                              new PendingRef(pending),
                              [](gpointer data, GClosure*) { delete static_cast<PendingRef*>(data); },
                              GConnectFlags{});
    });
    std::unique_lock lock(pending->mutex);
    if (!pending->answered.wait(lock, stop, [&] { return pending->answer.has_value(); })) {
        // Quitting: the dialog goes away unanswered.
        pending->answer = Answer{};
        post_to_main_loop([pending] { pending->drop_dialog(); });
        return std::nullopt;
    }
    return *pending->answer;
}

}  // namespace quorvelle::linux_host

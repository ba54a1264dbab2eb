#include "platform/linux/gtk_save_dialog.hpp"

#include "platform/linux/main_loop.hpp"

#include <gtk/gtk.h>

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

}  // namespace

std::optional<std::filesystem::path> GtkSaveDialogService::ask(const SaveDialogRequest& request) {
    auto* promise = new std::promise<Answer>();
    std::future<Answer> answer = promise->get_future();
    post_to_main_loop([&request, promise] {
        GtkFileChooserNative* dialog = build_dialog(request);
        g_signal_connect(dialog, "response", G_CALLBACK(deliver_answer), promise);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
    return answer.get();
}

}  // namespace quorvelle::linux_host

/*
 * Collects the embedded icon files and decodes them into GTK's default window icons. Sizes that
 * are not embedded and files that do not decode are left out.
 */
#include "platform/linux/app_icon.hpp"

#include <gtk/gtk.h>

#include <string>

#include "pages/ui_files.hpp"

namespace quorvelle::linux_host {

std::vector<std::vector<std::uint8_t>> app_icon_pngs() {
    std::vector<std::vector<std::uint8_t>> pngs;
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 128, 256, 512}) {
        if (const auto file = find_ui_file("assets/icon-" + std::to_string(size) + ".png"))
            pngs.emplace_back(file->begin(), file->end());
    }
    return pngs;
}

void use_app_icon_for_windows() {
    GList* icons = nullptr;
    for (const auto& png : app_icon_pngs()) {
        // The stream reads png's bytes in place, so it is released before the loop moves on.
        GInputStream* stream = g_memory_input_stream_new_from_data(png.data(), png.size(), nullptr);
        if (GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr))
            icons = g_list_append(icons, icon);
        g_object_unref(stream);
    }
    if (icons == nullptr) return;
    gtk_window_set_default_icon_list(icons);
    // GTK keeps its own list and references, so these are dropped here.
    g_list_free_full(icons, g_object_unref);
}

}  // namespace quorvelle::linux_host

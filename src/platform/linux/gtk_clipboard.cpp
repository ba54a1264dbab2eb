#include "platform/linux/gtk_clipboard.hpp"

#include "platform/linux/main_loop.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>

namespace quorvelle::linux_host {
namespace {

GtkClipboard* clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

// Whether the clipboard holds an image of ours. Main loop only.
bool owning_image = false;

// Bytes that keep the vector's memory, without a copy.
GBytes* bytes_taking(std::vector<std::uint8_t> data) {
    auto* owned = new std::vector<std::uint8_t>(std::move(data));
    return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                      [](gpointer vector) { delete static_cast<std::vector<std::uint8_t>*>(vector); },
                                      owned);
}

// Why the image cannot go on the clipboard; nothing when it can.
std::optional<Failure> unfit_for_clipboard(const RgbaImage& image) {
    const std::string size_text = std::to_string(image.width) + " x " + std::to_string(image.height);
    if (image.width == 0 || image.height == 0) {
        return Failure{"cannot copy an empty image (" + size_text + " pixels) to the clipboard"};
    }
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    if (image.pixels.size() / row_bytes != image.height || image.pixels.size() % row_bytes != 0) {
        return Failure{"the image's pixels do not match its size of " + size_text + " pixels"};
    }
    if (image.width > INT_MAX / 4 || image.height > INT_MAX) {
        return Failure{"the image is too large for the clipboard (" + size_text + " pixels)"};
    }
    return std::nullopt;
}

// A pixbuf over the image's own pixels (checked by unfit_for_clipboard), or
// nullptr when GDK cannot make one.
GdkPixbuf* pixbuf_taking(RgbaImage image) {
    GBytes* pixels = bytes_taking(std::move(image.pixels));
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                  static_cast<int>(image.height),
                                                  static_cast<int>(std::size_t{image.width} * 4));
    g_bytes_unref(pixels);
    return pixbuf;
}

// The PNG's pixels as a new pixbuf; nullptr when they do not decode.
GdkPixbuf* decode(GBytes* png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    gsize size = 0;
    const auto* bytes = static_cast<const guchar*>(g_bytes_get_data(png, &size));
    const bool written = gdk_pixbuf_loader_write(loader, bytes, size, nullptr) != FALSE;
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

// What the clipboard serves, for as long as the program owns it: the PNG as it
// came for image/png (no encoding on every paste), and for the other formats
// the PNG decoded when one is asked for. The pixels themselves are kept only
// when there is no PNG: a whole screen's pixels are several times its PNG.
struct ClipboardImage {
    GBytes* png;
    GdkPixbuf* pixbuf;  // only without a PNG
};

void serve_image(GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
    const auto* image = static_cast<ClipboardImage*>(data);
    if (image->pixbuf) {
        gtk_selection_data_set_pixbuf(selection, image->pixbuf);
        return;
    }
    GdkAtom target = gtk_selection_data_get_target(selection);
    if (target == gdk_atom_intern_static_string("image/png")) {
        gsize size = 0;
        const auto* bytes = static_cast<const guchar*>(g_bytes_get_data(image->png, &size));
        gtk_selection_data_set(selection, target, 8, bytes, static_cast<gint>(size));
        return;
    }
    if (GdkPixbuf* decoded = decode(image->png)) {
        gtk_selection_data_set_pixbuf(selection, decoded);
        g_object_unref(decoded);
    }
}

void release_image(GtkClipboard*, gpointer data) {
    owning_image = false;
    auto* image = static_cast<ClipboardImage*>(data);
    if (image->pixbuf) g_object_unref(image->pixbuf);
    g_bytes_unref(image->png);
    delete image;
}

// Claims the clipboard with the image (taking it over). Main loop only.
Outcome offer(ClipboardImage* image) {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_image_targets(list, 0, TRUE);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    const bool claimed = gtk_clipboard_set_with_data(clipboard(), targets, static_cast<guint>(count),
                                                     serve_image, release_image, image);
    gtk_target_table_free(targets, count);
    if (!claimed) {
        release_image(nullptr, image);
        return Failure{"the clipboard could not be claimed"};
    }
    // A clipboard manager keeps the lossless PNG only: encoding every format of a
    // large capture would hold up quitting for no gain.
    static GtkTargetEntry stored[] = {{const_cast<gchar*>("image/png"), 0, 0}};
    gtk_clipboard_set_can_store(clipboard(), stored, G_N_ELEMENTS(stored));
    owning_image = true;
    return Outcome::success();
}

// One hand-over to the clipboard manager: the manager's answer or the time
// limit, whichever comes first, ends the wait.
struct HandOver {
    GMainLoop* loop;
    Atom manager;
    bool answered = false;
};

GdkFilterReturn on_manager_answer(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<XEvent*>(native);
    auto* hand_over = static_cast<HandOver*>(data);
    if (event->type == SelectionNotify && event->xselection.selection == hand_over->manager) {
        hand_over->answered = true;
        g_main_loop_quit(hand_over->loop);
    }
    return GDK_FILTER_CONTINUE;
}

gboolean stop_waiting(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

Outcome GtkClipboardService::write_image(RgbaImage image, std::vector<std::uint8_t> png) {
    if (auto unfit = unfit_for_clipboard(image)) return *unfit;
    GdkPixbuf* pixbuf = nullptr;
    if (png.empty()) {
        const std::string size_text = std::to_string(image.width) + " x " + std::to_string(image.height);
        pixbuf = pixbuf_taking(std::move(image));
        if (!pixbuf) return Failure{"the image of " + size_text + " pixels could not be made ready for the clipboard"};
    }
    auto* offered = new ClipboardImage{bytes_taking(std::move(png)), pixbuf};
    Outcome status;
    run_on_main_loop([&] { status = offer(offered); });
    return status;
}

void GtkClipboardService::store_for_quit(std::chrono::milliseconds longest_wait) {
    run_on_main_loop([longest_wait] {
        GdkDisplay* display = gdk_display_get_default();
        if (!owning_image || !gdk_display_supports_clipboard_persistence(display)) return;
        // The hand-over as GTK's own gtk_clipboard_store makes it (the manager is
        // asked to save the PNG and reads it from this process meanwhile), but
        // waited for here with the program's own limit instead of GTK's ten seconds.
        GtkWidget* requestor = gtk_invisible_new();
        gtk_widget_realize(requestor);
        GdkWindow* window = gtk_widget_get_window(requestor);
        HandOver hand_over{g_main_loop_new(nullptr, FALSE),
                           gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD_MANAGER")};
        gdk_window_add_filter(window, on_manager_answer, &hand_over);
        GdkAtom png = gdk_atom_intern_static_string("image/png");
        gdk_display_store_clipboard(display, window, gdk_x11_get_server_time(window), &png, 1);
        gdk_display_flush(display);
        const guint limit = g_timeout_add(static_cast<guint>(longest_wait.count()), stop_waiting, hand_over.loop);
        g_main_loop_run(hand_over.loop);
        if (hand_over.answered) g_source_remove(limit);
        gdk_window_remove_filter(window, on_manager_answer, &hand_over);
        g_main_loop_unref(hand_over.loop);
        gtk_widget_destroy(requestor);
    });
}

}  // namespace quorvelle::linux_host

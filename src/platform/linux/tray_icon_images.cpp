/*
 * Turns PNG files into pixbufs ordered by their longer edge, then picks or converts them for the
 * tray. One bad PNG fails the whole set, and so does an empty list, which is why for_size can
 * count on having a last image. The pixbuf from for_size stays owned by the image list, while
 * sni_pixmaps builds a new variant on each call.
 */
#include "platform/linux/tray_icon_images.hpp"

#include <algorithm>
#include <string>

namespace quorvelle::linux_host {

namespace {

Result<GObjectPtr<GdkPixbuf>> decode_png(const std::vector<std::uint8_t>& png) {
    if (png.empty()) {
        return Failure{"o ícone da bandeja está vazio"};
    }
    GError* error = nullptr;
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", &error));
    if (loader && gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &error) &&
        gdk_pixbuf_loader_close(loader.get(), &error)) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get())) {
            // The loader owns the pixbuf it returns; the extra reference keeps the image alive
            // once the loader is gone.
            return GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf)));
        }
        return Failure{"o ícone da bandeja não é uma imagem PNG"};
    }
    if (loader) {
        // A loader that failed mid-way still wants closing before it goes.
        gdk_pixbuf_loader_close(loader.get(), nullptr);
    }
    // The message is copied before the error is freed. This path also serves a loader that could
    // not be created.
    std::string reason = error ? error->message : "PNG inválido";
    g_clear_error(&error);
    return Failure{"o ícone da bandeja não pôde ser lido: " + reason};
}

// One image as (width, height, ARGB32 bytes in network order).
GVariant* to_argb32(GdkPixbuf* image) {
    const int width = gdk_pixbuf_get_width(image);
    const int height = gdk_pixbuf_get_height(image);
    const int stride = gdk_pixbuf_get_rowstride(image);
    const int channels = gdk_pixbuf_get_n_channels(image);
    const bool has_alpha = gdk_pixbuf_get_has_alpha(image);
    const guint8* pixels = gdk_pixbuf_read_pixels(image);

    std::vector<guint8> argb(static_cast<std::size_t>(width) * height * 4);
    guint8* out = argb.data();
    for (int y = 0; y < height; ++y) {
        // Rows may end in padding, so each start comes from the stride and not from width times
        // channels.
        const guint8* in = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, in += channels, out += 4) {
            // Alpha moves from last to first: an RGB pixel 10, 20, 30 without alpha becomes 255,
            // 10, 20, 30.
            out[0] = has_alpha ? in[3] : 255;
            out[1] = in[0];
            out[2] = in[1];
            out[3] = in[2];
        }
    }
    // The variant takes a copy of the bytes, so the local vector may go when the function returns.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    return g_variant_new("(ii@ay)", width, height, bytes);
}

int edge(const GObjectPtr<GdkPixbuf>& image) {
    return std::max(gdk_pixbuf_get_width(image.get()), gdk_pixbuf_get_height(image.get()));
}

}  // namespace

Result<TrayIconImages> TrayIconImages::decode(const std::vector<std::vector<std::uint8_t>>& pngs) {
    if (pngs.empty()) {
        return Failure{"o ícone da bandeja está ausente"};
    }
    TrayIconImages images;
    for (const auto& png : pngs) {
        auto decoded = decode_png(png);
        if (!decoded.ok()) {
            return decoded.failure();
        }
        images.images_.push_back(std::move(decoded.value()));
    }
    std::stable_sort(images.images_.begin(), images.images_.end(),
                     [](const auto& a, const auto& b) { return edge(a) < edge(b); });
    return images;
}

GdkPixbuf* TrayIconImages::for_size(int size) const {
    for (const auto& image : images_) {
        // With edges 16, 32 and 64, a request for 24 gives 32, and one for 100 falls through to
        // 64.
        if (edge(image) >= size) {
            return image.get();
        }
    }
    return images_.back().get();
}

GVariant* TrayIconImages::sni_pixmaps() const {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    for (const auto& image : images_) {
        g_variant_builder_add_value(&list, to_argb32(image.get()));
    }
    return g_variant_builder_end(&list);
}

}  // namespace quorvelle::linux_host

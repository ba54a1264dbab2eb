/*
 * Gets a picture of the desktop in three steps: connect to the session bus, ask the portal for a
 * screenshot and receive a file URI, then read and decode that file. A step that fails ends the
 * chain with its own message, which tells how far the call came. The bus connection is released as
 * soon as the URI request is over.
 */
#include "platform/linux/portal_screenshot.hpp"

#include <gio/gio.h>

#include <span>
#include <string>

#include "platform/linux/portal_request.hpp"
#include "platform/linux/spng_decoder.hpp"

namespace quorvelle::linux_host {
namespace {

Result<std::string> screenshot_uri(GDBusConnection* bus, std::chrono::milliseconds timeout) {
    auto answer = call_portal_request(
        bus, "org.freedesktop.portal.Screenshot", "Screenshot",
        [](const std::string& token) {
            // The builder lives on the stack; g_variant_new consumes it through the a{sv} in its
            // format and returns the floating tuple that call_portal_request expects.
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
            g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
            return g_variant_new("(sa{sv})", "", &options);
        },
        timeout);
    if (!answer.ok()) return answer.failure();
    const char* uri = nullptr;
    std::string found;
    // The &s format lends a pointer into results, so the text is copied into found before results
    // is released.
    if (answer.value().response == 0 && g_variant_lookup(answer.value().results, "uri", "&s", &uri)) found = uri;
    g_variant_unref(answer.value().results);
    if (answer.value().response != 0) return Failure{"the desktop refused the screenshot"};
    if (found.empty()) return Failure{"the desktop portal's screenshot names no file"};
    return found;
}

Result<CaptureBuffer> read_png_file(const std::string& uri) {
    GError* error = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, &error);
    if (path == nullptr) return failure_from(error, "the screenshot is not a local file");
    gchar* contents = nullptr;
    gsize length = 0;
    const bool read = g_file_get_contents(path, &contents, &length, &error);
    g_free(path);
    if (!read) return failure_from(error, "cannot read the screenshot");
    auto decoded = SpngImageDecoder().decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(contents), length));
    g_free(contents);
    if (!decoded.ok()) return Failure{"the screenshot is not a readable PNG: " + decoded.failure().description};

    RgbaImage& image = decoded.value();
    // Swaps bytes 0 and 2 of each pixel to turn red-first into blue-first: 10 20 30 255 becomes 30
    // 20 10 255. Testing i + 3 keeps the loop from touching an incomplete last pixel.
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) std::swap(image.pixels[i], image.pixels[i + 2]);
    return CaptureBuffer{std::move(image.pixels), image.width, image.height};
}

}  // namespace

Result<CaptureBuffer> take_portal_screenshot(std::chrono::milliseconds timeout) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) return failure_from(error, "no session bus");
    Result<std::string> uri = screenshot_uri(bus, timeout);
    g_object_unref(bus);
    if (!uri.ok()) return uri.failure();
    return read_png_file(uri.value());
}

}  // namespace quorvelle::linux_host

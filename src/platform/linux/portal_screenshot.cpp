#include "platform/linux/portal_screenshot.hpp"

#include <gio/gio.h>

#include <atomic>
#include <optional>
#include <span>
#include <string>

#include "platform/linux/spng_decoder.hpp"

namespace quorvelle::linux_host {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

Failure failure_from(GError* error, const std::string& what) {
    Failure failure{what + ": " + (error != nullptr ? error->message : "unknown error")};
    if (error != nullptr) g_error_free(error);
    return failure;
}

// The answer of one portal request: its response code and results.
struct Answer {
    guint32 response = 2;
    GVariant* results = nullptr;
};

// The request object the portal creates for `token`: known before the call, so
// the answer cannot arrive before it is listened for.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without the ':'
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
    auto& answer = *static_cast<std::optional<Answer>*>(data);
    if (answer) return;
    Answer received;
    g_variant_get(parameters, "(u@a{sv})", &received.response, &received.results);
    answer = received;
}

Result<std::string> screenshot_uri(GDBusConnection* bus, std::chrono::milliseconds timeout) {
    static std::atomic<unsigned> requests{0};
    const std::string token = "quorvelle_print_" + std::to_string(++requests);
    const std::string path = request_path(bus, token);

    std::optional<Answer> answer;
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, kPortalName, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answer, nullptr);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
    GError* error = nullptr;
    GVariant* handle = g_dbus_connection_call_sync(
        bus, kPortalName, kPortalPath, "org.freedesktop.portal.Screenshot", "Screenshot",
        g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
        static_cast<int>(timeout.count()), nullptr, &error);
    if (handle == nullptr) {
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        return failure_from(error, "the desktop portal cannot take screenshots");
    }
    g_variant_unref(handle);

    // Waits for the answer on this thread's own context, where the signal arrives.
    bool timed_out = false;
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
    g_source_set_callback(
        timer, [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timed_out, nullptr);
    g_source_attach(timer, g_main_context_get_thread_default());
    while (!answer && !timed_out) g_main_context_iteration(g_main_context_get_thread_default(), TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_dbus_connection_signal_unsubscribe(bus, subscription);

    if (!answer) return Failure{"the desktop portal did not answer the screenshot request"};
    const char* uri = nullptr;
    std::string found;
    if (answer->response == 0 && g_variant_lookup(answer->results, "uri", "&s", &uri)) found = uri;
    g_variant_unref(answer->results);
    if (answer->response != 0) return Failure{"the desktop refused the screenshot"};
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
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) std::swap(image.pixels[i], image.pixels[i + 2]);
    return CaptureBuffer{std::move(image.pixels), image.width, image.height};
}

}  // namespace

Result<CaptureBuffer> take_portal_screenshot(std::chrono::milliseconds timeout) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    Result<std::string> uri = bus != nullptr ? screenshot_uri(bus, timeout)
                                             : Result<std::string>(failure_from(error, "no session bus"));
    if (bus != nullptr) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (!uri.ok()) return uri.failure();
    return read_png_file(uri.value());
}

}  // namespace quorvelle::linux_host

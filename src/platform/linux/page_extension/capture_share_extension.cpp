// Runs inside the pages' web process. Receives a captured monitor as a sealed
// memfd from the program and gives it to the page as an ArrayBuffer, so 8 MB of
// pixels need not stream through the page scheme; gives the page the way to send
// its finished image back the same way.
#include <gio/gunixfdlist.h>
#include <jsc/jsc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/linux/capture_share_protocol.hpp"
#include "platform/linux/large_blocks.hpp"
#include "platform/linux/page_extension/finished_image_function.hpp"

namespace {

using namespace quorvelle::linux_host;

constexpr char kPageContextKey[] = "quorvelle-page-context";

// Fills the page-owned bytes with the descriptor's BGRA pixels turned into the
// RGBA the page's canvas takes, in one pass over the mapped memory.
bool read_capture_as_rgba(int fd, guint8* into, std::size_t size) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) < size) {
        return false;
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) return false;
    const auto* in = static_cast<const guint8*>(mapped);
    for (std::size_t i = 0; i < size; i += 4) {
        into[i] = in[i + 2];
        into[i + 1] = in[i + 1];
        into[i + 2] = in[i];
        into[i + 3] = in[i + 3];
    }
    munmap(mapped, size);
    return true;
}

// Copies the capture into a fresh ArrayBuffer of the page (the script engine
// keeps array memory in its own cage, so the mapping cannot be lent to it).
void give_to_page(WebKitWebPage* page, guint32 index, guint32 width, guint32 height, int fd,
                  std::size_t size) {
    auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kPageContextKey));
    if (context == nullptr) return;
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
    gsize length = 0;
    auto* data = static_cast<guint8*>(jsc_value_typed_array_get_data(array, &length));
    if (data != nullptr && length == size && read_capture_as_rgba(fd, data, size)) {
        JSCValue* shared = jsc_value_new_object(context, nullptr, nullptr);
        const std::pair<const char*, guint32> numbers[] = {
            {"index", index}, {"width", width}, {"height", height}};
        for (const auto& [name, number] : numbers) {
            JSCValue* value = jsc_value_new_number(context, number);
            jsc_value_object_set_property(shared, name, value);
            g_object_unref(value);
        }
        JSCValue* order = jsc_value_new_string(context, kCaptureShareOrder);
        jsc_value_object_set_property(shared, "order", order);
        g_object_unref(order);
        JSCValue* bytes = jsc_value_typed_array_get_buffer(array);
        jsc_value_object_set_property(shared, "bytes", bytes);
        g_object_unref(bytes);
        jsc_context_set_value(context, kCaptureShareGlobal, shared);
        g_object_unref(shared);
    }
    g_object_unref(array);
}

// Keeps the script context of the page's current document, where captures go,
// and lets that document send its finished image.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    define_finished_image_function(context, page);
    g_object_set_data_full(G_OBJECT(page), kPageContextKey, context, g_object_unref);
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (std::strcmp(webkit_user_message_get_name(message), kCaptureShareMessage) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kCaptureShareParameters)) ||
        fds == nullptr || g_unix_fd_list_get_length(fds) != 1) {
        return TRUE;
    }
    guint32 index = 0, width = 0, height = 0;
    g_variant_get(parameters, kCaptureShareParameters, &index, &width, &height);
    const std::uint64_t size = std::uint64_t{width} * height * 4;
    if (size == 0 || size > kCaptureShareMaxBytes) return TRUE;
    const int fd = g_unix_fd_list_get(fds, 0, nullptr);  // a duplicate we own
    if (fd < 0) return TRUE;
    give_to_page(page, index, width, height, fd, static_cast<std::size_t>(size));
    close(fd);
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    quorvelle::linux_host::give_large_blocks_back_when_freed();
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}

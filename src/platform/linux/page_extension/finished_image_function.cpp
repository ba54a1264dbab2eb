/*
 * Turns a call from page script into one user message to the page's view, with the pixels carried
 * in a sealed memory descriptor. define_finished_image_function places the native callback in the
 * script context; a call then checks the sides and the array against each other, writes an
 * eight-byte size header and the pixels into the memory, and sends it. Script gets true once the
 * message is handed to WebKit and false when a check or the memory fails; how the delivery itself
 * went is not reported.
 */
#include "platform/linux/page_extension/finished_image_function.hpp"

#include <gio/gunixfdlist.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "platform/linux/finished_image_protocol.hpp"
#include "platform/linux/sealed_memory.hpp"

namespace quorvelle::linux_host {
namespace {

// A whole number from 1 to 16384, or 0.
guint32 side(JSCValue* value) {
    if (!jsc_value_is_number(value)) return 0;
    const double number = jsc_value_to_double(value);
    // Written as a negation so that NaN, which fails every comparison, is refused too; 1.5 passes
    // the range but not the floor test.
    if (!(number >= 1 && number <= 16384) || std::floor(number) != number) return 0;
    return static_cast<guint32>(number);
}

gboolean send_pixels(JSCValue* width_value, JSCValue* height_value, JSCValue* pixels, gpointer page) {
    const guint32 width = side(width_value);
    const guint32 height = side(height_value);
    if (width == 0 || height == 0 || !jsc_value_is_typed_array(pixels)) return FALSE;
    const std::uint64_t size = std::uint64_t{width} * height * 4;
    // This size is in bytes, not elements, so it compares directly with width x height x 4: a 1920
    // x 1080 image needs exactly 8294400.
    if (jsc_value_typed_array_get_size(pixels) != size) return FALSE;
    gsize length = 0;
    const auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(pixels, &length));
    if (data == nullptr) return FALSE;
    std::array<std::uint8_t, 8> sizes{};
    // Both sides go in lowest byte first, whatever the machine's own order: a width of 1920
    // (0x0780) becomes 80 07 00 00.
    for (std::size_t i = 0; i < 4; ++i) {
        sizes[i] = static_cast<std::uint8_t>(width >> (8 * i));
        sizes[4 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    }
    const int fd =
        sealed_memory_with("quorvelle-finished-image", {sizes, std::span(data, static_cast<std::size_t>(size))});
    if (fd < 0) return FALSE;
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kFinishedImageMessage, nullptr, fds);
    g_object_unref(fds);
    // The new message has a floating reference, which this call takes over, so it is not released
    // here.
    webkit_web_page_send_message_to_view(static_cast<WebKitWebPage*>(page), message, nullptr, nullptr,
                                         nullptr);
    return TRUE;
}

}  // namespace

void define_finished_image_function(JSCContext* context, WebKitWebPage* page) {
    // The parameters are declared as plain script values, which leaves the type checks to
    // send_pixels: a wrong argument gives false.
    JSCValue* function = jsc_value_new_function(context, kFinishedImageFunction, G_CALLBACK(send_pixels), page,
                                                nullptr, G_TYPE_BOOLEAN, 3, JSC_TYPE_VALUE, JSC_TYPE_VALUE,
                                                JSC_TYPE_VALUE);
    jsc_context_set_value(context, kFinishedImageFunction, function);
    g_object_unref(function);
}

}  // namespace quorvelle::linux_host

/*
 * Builds complete answers to custom-scheme requests. The three finish_with functions turn their
 * content into a GBytes that owns it and pass it to finish_request, which wraps it in a stream,
 * adds the headers and completes the request. Ownership moves one way, from content to bytes to
 * finish_request, which drops its references at the end.
 */
#include "platform/linux/scheme_response.hpp"

#include <libsoup/soup.h>

#include "pages/page_origin.hpp"

namespace quorvelle::linux_host {
namespace {

template <class Container>
GBytes* bytes_taking(Container data) {
    // The container moves to the heap before data() is read: a short string can keep its
    // characters inside the object itself, so a pointer taken earlier could dangle. The last
    // release of the bytes deletes the container.
    auto* owned = new Container(std::move(data));
    return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                      [](gpointer p) { delete static_cast<Container*>(p); }, owned);
}

}  // namespace

void finish_request(WebKitURISchemeRequest* request, unsigned status,
                    std::string_view content_type, GBytes* body) {
    // The C calls below need terminated strings, which a string_view does not promise.
    const std::string type(content_type);
    const std::string policy(kContentSecurityPolicy);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(body);
}

void finish_with_text(WebKitURISchemeRequest* request, unsigned status, std::string_view text) {
    // Copied, because the bytes may still be read after the caller's text is gone.
    finish_request(request, status, "text/plain; charset=utf-8", bytes_taking(std::string(text)));
}

void finish_with_json(WebKitURISchemeRequest* request, std::string json) {
    finish_request(request, 200, "application/json", bytes_taking(std::move(json)));
}

void finish_with_bytes(WebKitURISchemeRequest* request, std::vector<std::uint8_t> bytes) {
    finish_request(request, 200, "application/octet-stream", bytes_taking(std::move(bytes)));
}

}  // namespace quorvelle::linux_host

/*
 * Answers requests on the pages' scheme, with a file or by running a command. handle() splits the
 * address and picks the route. Files are answered at once; a command is checked first, then posted
 * to worker_, run there by the dispatcher, and its reply is posted to the main loop, where the
 * request is finished. The dispatcher is shared between threads under a mutex, and a command keeps
 * the one it was accepted with. install() gives WebKit a bare pointer to this object, which must
 * therefore outlive the requests of that context.
 */
#include "platform/linux/page_scheme.hpp"

#include <libsoup/soup.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/linux/main_loop.hpp"
#include "pages/mime_types.hpp"
#include "pages/page_origin.hpp"
#include "platform/linux/scheme_response.hpp"

namespace quorvelle::linux_host {
namespace {

constexpr std::string_view kCommandPrefix = "ipc/";

// Owns one GObject reference (or nothing) and can travel between threads.
using ObjectRef = std::shared_ptr<void>;

// Takes over a reference the caller already owns and adds none. A borrowed object needs
// g_object_ref first, as run_command does for the request; the request's body stream is already
// handed out as an owned reference. The deleter also runs for a null object, hence its check.
ObjectRef adopt_reference(gpointer object) {
    return ObjectRef(object, [](void* p) {
        if (p) g_object_unref(p);
    });
}

// The whole body, or nothing when it is longer than max_bytes: reading then
// stops, and the rest is never read.
std::optional<std::string> read_body(GInputStream* stream, std::size_t max_bytes) {
    std::string body;
    // A request without a body reads as an empty string, which differs from the nothing returned
    // for one that is too long.
    if (stream == nullptr) return body;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const gssize read = g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, nullptr);
        if (read <= 0) break;
        // Tested before appending, so the body never grows past the limit, and one of exactly
        // max_bytes still passes. With a limit of 100000, a first chunk of 65536 is kept and a
        // second of 34465 is refused, since the sum would be 100001.
        if (body.size() + static_cast<std::size_t>(read) > max_bytes) return std::nullopt;
        body.append(chunk.data(), static_cast<std::size_t>(read));
    }
    return body;
}

// The host and the decoded path (without its leading "/") of a quorvelle:// address.
std::optional<std::pair<std::string, std::string>> split_address(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) return std::nullopt;
    const char* host = g_uri_get_host(parsed);
    // Host and path belong to the parsed address, so they are copied before it is released.
    std::pair<std::string, std::string> result{host ? host : "", g_uri_get_path(parsed)};
    g_uri_unref(parsed);
    if (!result.second.empty() && result.second.front() == '/') result.second.erase(0, 1);
    return result;
}

// The status alone tells the page what happened: 400 for a command that ran into an error, 404 for
// a name the dispatcher did not handle.
void finish_with_reply(WebKitURISchemeRequest* request, std::string_view name, Reply reply) {
    switch (reply.kind) {
        case Reply::Kind::Json:
            finish_with_json(request, std::move(reply.text));
            return;
        case Reply::Kind::Bytes:
            finish_with_bytes(request, std::move(reply.bytes));
            return;
        case Reply::Kind::Error:
            finish_with_text(request, 400, reply.text);
            return;
        case Reply::Kind::NotHandled:
            finish_with_text(request, 404, "comando desconhecido: " + std::string(name));
            return;
    }
}

}  // namespace

PageScheme::PageScheme(FileSource files, WindowOfView window_of_view, std::size_t max_body_bytes)
    : files_(std::move(files)),
      window_of_view_(std::move(window_of_view)),
      max_body_bytes_(max_body_bytes) {}

void PageScheme::install(WebKitWebContext* context) {
    // WebKit takes a zero-terminated string, which a string_view does not promise.
    const std::string scheme(kPageScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &PageScheme::on_request, this,
                                           nullptr);
    // A secure context, like https: the pages may use every web API that asks for one.
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), scheme.c_str());
}

void PageScheme::set_dispatcher(Dispatcher dispatcher) {
    std::lock_guard lock(dispatcher_mutex_);
    // Replaces the pointer and leaves the old dispatcher untouched, since commands already posted
    // may still be using it through their own shared pointer.
    dispatcher_ = std::make_shared<const Dispatcher>(std::move(dispatcher));
}

std::shared_ptr<const PageScheme::Dispatcher> PageScheme::current_dispatcher() {
    // The lock covers only the copying of the pointer, so a long command does not hold up
    // set_dispatcher.
    std::lock_guard lock(dispatcher_mutex_);
    return dispatcher_;
}

void PageScheme::stop_commands() {
    worker_.stop();
}

void PageScheme::run_from_view(WebKitWebView* view, std::string name,
                               std::shared_ptr<const SealedMapping> body) {
    const char* uri = webkit_web_view_get_uri(view);
    const auto window = window_of_view_(view);
    // No Origin or Referer comes with this route, so the address the view is showing stands in for
    // them.
    if (!window || uri == nullptr || !is_page_address(uri)) return;
    const auto dispatcher = current_dispatcher();
    if (!dispatcher) return;
    // The view is not touched on the worker thread: the task carries the window's label instead.
    // Its share in the mapping keeps the bytes readable until the command has run.
    worker_.post([dispatcher, name = std::move(name), body = std::move(body), window = *window] {
        (*dispatcher)(name, body->bytes(), window);
    });
}

void PageScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<PageScheme*>(self)->handle(request);
}

void PageScheme::handle(WebKitURISchemeRequest* request) {
    const auto address = split_address(webkit_uri_scheme_request_get_uri(request));
    const char* method_text = webkit_uri_scheme_request_get_http_method(request);
    const std::string_view method = method_text ? method_text : "GET";
    if (!address || address->first != "app") {
        finish_with_text(request, 404, "not found");
        return;
    }
    const std::string& path = address->second;
    // Tested on the decoded path, so "ipc/x" runs command "x", and a file under that prefix would
    // never be served.
    if (path.starts_with(kCommandPrefix)) {
        run_command(request, method, path.substr(kCommandPrefix.size()));
        return;
    }
    serve_file(request, method, path);
}

void PageScheme::serve_file(WebKitURISchemeRequest* request, std::string_view method,
                            std::string_view path) {
    if (method != "GET" && method != "HEAD") {
        finish_with_text(request, 405, "method not allowed");
        return;
    }
    const auto file = files_(path);
    if (!file) {
        finish_with_text(request, 404, "not found: " + std::string(path));
        return;
    }
    // The bytes are lent, not copied: whatever files_ returns must stay in place and unchanged
    // while WebKit may still read it.
    finish_request(request, 200, mime_type_for(path), g_bytes_new_static(file->data(), file->size()));
}

void PageScheme::run_command(WebKitURISchemeRequest* request, std::string_view method,
                             std::string name) {
    if (method != "POST") {
        finish_with_text(request, 405, "commands are sent with POST");
        return;
    }
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    // Looked up here, before the task is posted, because it needs the web view; the command itself
    // only sees the label.
    const auto window = window_of_view_(webkit_uri_scheme_request_get_web_view(request));
    // Both conditions must hold: the view belongs to one of the program's windows, and the headers
    // name the pages' origin.
    if (!window || !is_request_from_pages(origin, referer)) {
        finish_with_text(request, 403, "forbidden");
        return;
    }
    const auto dispatcher = current_dispatcher();
    if (!dispatcher) {
        finish_with_text(request, 503, "the program is still starting");
        return;
    }
    // The body is read on the bridge thread too: it is a memory stream nobody else uses.
    auto task = [dispatcher, name = std::move(name), window = *window, max_body = max_body_bytes_,
                 request_ref = adopt_reference(g_object_ref(request)),
                 body_ref = adopt_reference(webkit_uri_scheme_request_get_http_body(request))]() mutable {
        // A body over the limit gives nothing here, and the command is then answered with an error
        // without the dispatcher being called.
        const auto body = read_body(static_cast<GInputStream*>(body_ref.get()), max_body);
        // Held through a pointer because the lambda posted below is not mutable: its captures are
        // const, but the reply they point to can still be moved from.
        auto reply = std::make_shared<Reply>(body ? (*dispatcher)(name, *body, window)
                                                  : Reply::error("pedido grande demais"));
        // The request's last reference is dropped on the main loop, where WebKit lives.
        post_to_main_loop([request_ref = std::move(request_ref), name, reply] {
            finish_with_reply(static_cast<WebKitURISchemeRequest*>(request_ref.get()), name,
                              std::move(*reply));
        });
    };
    worker_.post(std::move(task));
}

}  // namespace quorvelle::linux_host

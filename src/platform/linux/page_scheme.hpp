// The quorvelle://app/ scheme: serves the embedded pages and carries the pages'
// commands (POST /ipc/<command> with a JSON body) to the program.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/reply.hpp"
#include "platform/linux/command_worker.hpp"
#include "platform/linux/sealed_memory.hpp"

namespace quorvelle::linux_host {

class PageScheme {
public:
    // The longest command request body read. The largest one the pages send is
    // a PNG data URL: screen content compresses well, so even a 16384 x 16384
    // capture's PNG in Base64 stays far below this, and a whole 8K monitor
    // (7680 x 4320) fits uncompressed. A longer body is refused before the rest
    // is read, so a faulty page cannot make the program hold gigabytes.
    static constexpr std::size_t kMaxCommandBodyBytes = std::size_t{256} << 20;

    // Runs one command on the bridge thread: name, request body, calling window.
    using Dispatcher =
        std::function<Reply(std::string_view name, std::string_view body, std::string_view window)>;
    // The file served at a path under quorvelle://app/ ("main/index.html").
    using FileSource = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view)>;
    // The label of the program's window showing this web view; nothing for others.
    using WindowOfView = std::function<std::optional<std::string>(WebKitWebView*)>;

    // Request bodies longer than max_body_bytes get an error reply.
    PageScheme(FileSource files, WindowOfView window_of_view,
               std::size_t max_body_bytes = kMaxCommandBodyBytes);

    // Serves the scheme in this context's web views. Once per context.
    void install(WebKitWebContext* context);

    // Commands arriving before a dispatcher is set are answered 503.
    void set_dispatcher(Dispatcher dispatcher);

    // Runs a command that reached the program from a view some other way than a
    // request: on the bridge thread, in order with the requests, for the view's
    // window; its reply goes nowhere. Dropped for a view that is not one of the
    // program's windows or showing one of its pages, and before a dispatcher is set.
    void run_from_view(WebKitWebView* view, std::string name, std::shared_ptr<const SealedMapping> body);

    // Stops running commands (see CommandWorker::stop). Called on the main loop.
    void stop_commands();

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void handle(WebKitURISchemeRequest* request);
    void serve_file(WebKitURISchemeRequest* request, std::string_view method, std::string_view path);
    void run_command(WebKitURISchemeRequest* request, std::string_view method, std::string name);
    // The dispatcher set last; null before the first.
    std::shared_ptr<const Dispatcher> current_dispatcher();

    FileSource files_;
    WindowOfView window_of_view_;
    std::size_t max_body_bytes_;
    std::mutex dispatcher_mutex_;
    std::shared_ptr<const Dispatcher> dispatcher_;
    CommandWorker worker_;
};

}  // namespace quorvelle::linux_host

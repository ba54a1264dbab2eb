/*
 * Moves calls onto the thread that owns the default GLib context: a heap-allocated task travels
 * through a GLib source, and the blocking variant adds a promise the caller waits on.
 */
#include "platform/linux/main_loop.hpp"

#include <glib.h>

#include <future>
#include <memory>

namespace quorvelle::linux_host {

bool on_main_loop() {
    return g_main_context_is_owner(g_main_context_default());
}

void post_to_main_loop(std::function<void()> work) {
    if (on_main_loop()) {
        work();
        return;
    }
    auto* task = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void run_on_main_loop(const std::function<void()>& work) {
    if (on_main_loop()) {
        work();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    // Holding work by reference is enough because the caller stays blocked until it has run; the
    // promise is shared because std::function needs a copyable callable.
    post_to_main_loop([&work, done] {
        work();
        done->set_value();
    });
    finished.wait();
}

}  // namespace quorvelle::linux_host

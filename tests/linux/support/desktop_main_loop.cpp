#include "support/desktop_main_loop.hpp"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <thread>

namespace quorvelle::linux_host::testing {

void run_beside_main_loop(const std::function<void()>& body) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run inside tests/support/desktop-session";
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::thread worker([&] {
        body();
        // Queued rather than called, so a quit that comes before the loop runs is not lost.
        g_idle_add([](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        }, loop);
    });
    g_main_loop_run(loop);
    worker.join();
    g_main_loop_unref(loop);
}

}  // namespace quorvelle::linux_host::testing

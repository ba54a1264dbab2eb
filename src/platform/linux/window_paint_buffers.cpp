#include "platform/linux/window_paint_buffers.hpp"

#include <cstdlib>

namespace quorvelle::linux_host {

void paint_windows_in_memory_buffers() {
    // Read once, when GTK starts; a choice in the user's environment stands.
    setenv("GDK_RENDERING", "image", 0);
}

}  // namespace quorvelle::linux_host

#include "platform/linux/gl_left_to_web_processes.hpp"

#include <cstdlib>

namespace quorvelle::linux_host {
namespace {

// GTK 3 reads its GL switches when it opens the display.
constexpr const char* kGtkGl = "GDK_GL";
// libglvnd reads the EGL vendor list at the first EGL call; a list naming no
// file leaves EGL without a vendor, so WebKit finds no EGL display in the
// program and paints its views from the web processes' shared memory.
constexpr const char* kEglVendorFiles = "__EGL_VENDOR_LIBRARY_FILENAMES";
constexpr const char* kNoVendor = "/nonexistent/quorvelle-print-no-egl-vendor.json";

bool environment_changed = false;

}  // namespace

void keep_gl_out_of_program() {
    // Both or neither: GTK without GL and WebKit with it would still load Mesa.
    if (std::getenv(kGtkGl) != nullptr || std::getenv(kEglVendorFiles) != nullptr) return;
    if (setenv(kGtkGl, "disable", 1) != 0) return;
    if (setenv(kEglVendorFiles, kNoVendor, 1) != 0) {
        unsetenv(kGtkGl);
        return;
    }
    environment_changed = true;
}

void leave_gl_to_web_processes() {
    // unsetenv shifts the environment in place and frees nothing, so a thread
    // reading it meanwhile never reads freed memory.
    if (!environment_changed) return;
    unsetenv(kGtkGl);
    unsetenv(kEglVendorFiles);
    environment_changed = false;
}

}  // namespace quorvelle::linux_host

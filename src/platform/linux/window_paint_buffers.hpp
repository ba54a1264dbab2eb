// Keeps the buffers GTK paints windows into in the program's own memory.
//
// By default GTK 3 on X11 paints each window into a pixmap in the X server. A
// web view paints its page's frame, which lies in the program's memory, into
// that pixmap through cairo, which first copies the frame into a shared-memory
// pool eight times the frame's size and keeps that copy for as long as the
// frame lives. Each capture's frame took a fresh block of the pool, so the
// pool's touched memory grew with the cycles: at 3840x2160 some 100 MiB,
// shared with the X server, that stayed after the overlay was gone. Painted
// into a buffer in memory instead, the frame is a plain copy, and the finished
// buffer crosses to the server in one piece that the pool takes back at once.
#pragma once

namespace quorvelle::linux_host {

// Has GTK paint windows into buffers in memory, unless the environment already
// chooses how. Call it before GTK starts: it changes the environment.
void paint_windows_in_memory_buffers();

}  // namespace quorvelle::linux_host

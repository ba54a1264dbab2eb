// How the program's processes give large memory blocks back to the system.
#pragma once

#include <malloc.h>

namespace quorvelle::linux_host {

// Every capture allocates and frees blocks of a monitor's size (8 MiB at
// 1920x1080) in the program and in the pages' web process. glibc serves blocks
// above a threshold from mappings of their own, which it returns when they are
// freed, but it raises that threshold to the size of each such block freed: from
// the second capture on, the pixels came from the heap and stayed with the
// process after the capture ended. A fixed threshold keeps returning them.
// Call it early, on the process's first thread; it holds for the whole process.
inline void give_large_blocks_back_when_freed() {
    constexpr int kLargeBlockBytes = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

}  // namespace quorvelle::linux_host

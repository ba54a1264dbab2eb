// How the program's processes get large memory blocks from the system, in huge
// pages where they can, and give them back.
#pragma once

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace quorvelle::linux_host {

// From this size on a block is served from a mapping of its own.
constexpr std::size_t kLargeBlockBytes = std::size_t{1} << 20;

// A monitor-sized buffer (8 MiB at 1920x1080) costs a page fault per 4 KiB the
// first time it is written: 2048 faults, some 25 ms on a virtual machine, and
// every capture, copy and page canvas writes several fresh ones. glibc backs
// such blocks with transparent huge pages, 512 times fewer faults, when its
// "glibc.malloc.hugetlb" tunable is 1; it reads tunables only when a process
// starts. Unless the environment already sets that tunable, this adds it to
// GLIBC_TUNABLES and runs the program again in place (same process, same
// arguments), and the pages' web processes inherit it. It returns when the
// tunable was already set, when the system never uses transparent huge pages,
// or when the restart failed. Call it first thing in main.
void restart_with_large_blocks_in_huge_pages(char** argv);

// Every capture allocates and frees blocks of a monitor's size (8 MiB at
// 1920x1080) in the program and in the pages' web process. glibc serves blocks
// above a threshold from mappings of their own, which it returns when they are
// freed, but it raises that threshold to the size of each such block freed: from
// the second capture on, the pixels came from the heap and stayed with the
// process after the capture ended. A fixed threshold keeps returning them.
// Call it early, on the process's first thread; it holds for the whole process.
inline void give_large_blocks_back_when_freed() {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
}

// Maps the memory of a freshly allocated large block at once, in 2 MiB pages
// where the system has them, before anything is written to it (the huge pages
// were asked for already when the restart above took place; this asks again for
// a process where it could not). Touched page by page, an 8 MiB block costs some
// two thousand page faults, which took far longer than reading the screen into
// it. Smaller blocks are left alone (they share the heap with others). Where the
// kernel lacks either request the pages are simply mapped on first touch, as
// without this call.
inline void map_large_block_now(void* block, std::size_t bytes) {
    if (bytes < kLargeBlockBytes) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    if (end <= first) return;
    void* pages = reinterpret_cast<void*>(first);
    madvise(pages, end - first, MADV_HUGEPAGE);
    madvise(pages, end - first, MADV_POPULATE_WRITE);
}

}  // namespace quorvelle::linux_host

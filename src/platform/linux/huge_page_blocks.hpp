// Large memory blocks in huge pages, for the program and its web processes.
#pragma once

namespace quorvelle::linux_host {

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

}  // namespace quorvelle::linux_host

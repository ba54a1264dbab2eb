/*
 * Adds a glibc tunable to the environment and executes the running binary again; the second run
 * finds the tunable already there and returns, which keeps the restart from repeating.
 */
#include "platform/linux/large_blocks.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace quorvelle::linux_host {
namespace {

constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kHugePageBlocks[] = "glibc.malloc.hugetlb=1";

bool system_never_uses_huge_pages() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    // The kernel brackets the mode in force, as in "always madvise [never]"; a file that cannot be
    // read counts as never.
    return !std::getline(mode, modes) || modes.find("[never]") != std::string::npos;
}

}  // namespace

void restart_with_large_blocks_in_huge_pages(char** argv) {
    const char* tunables = std::getenv(kTunables);
    const std::string current = tunables ? tunables : "";
    if (current.find("glibc.malloc.hugetlb=") != std::string::npos || system_never_uses_huge_pages()) return;
    const std::string wanted = current.empty() ? kHugePageBlocks : current + ":" + kHugePageBlocks;
    if (setenv(kTunables, wanted.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
}

}  // namespace quorvelle::linux_host

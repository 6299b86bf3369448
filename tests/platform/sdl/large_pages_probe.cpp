// Started by the large-pages tests: says each time it starts, restarts itself for huge pages as the
// demo does, then writes 64 MB for the first time and says how much of it the kernel gave as huge
// pages and what GLIBC_TUNABLES held.
#include "platform/sdl/large_pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

int main(int, char** argv) {
    std::printf("started\n");
    std::fflush(stdout);
    platform::RestartWithLargePages(argv);

    constexpr std::size_t kBytes = 64u << 20;
    const std::unique_ptr<char[]> block(new char[kBytes]);
    std::memset(block.get(), 1, kBytes);

    long huge_kb = -1;
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.rfind("AnonHugePages:", 0) == 0) {
            huge_kb = std::strtol(line.c_str() + std::strlen("AnonHugePages:"), nullptr, 10);
        }
    }
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("huge pages kB: %ld\ntunables: %s\n", huge_kb, tunables ? tunables : "(unset)");
    return block[kBytes - 1] == 1 ? 0 : 1;
}

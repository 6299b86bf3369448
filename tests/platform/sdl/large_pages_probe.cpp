// Started by the large-pages tests: says each time it starts, restarts itself for huge pages as the
// demo does, then writes 64 MB for the first time and says how much of it the kernel gave as huge
// pages, what GLIBC_TUNABLES held, and what it went on with: its arguments, working directory and
// the variable LARGE_PAGES_MARK.
#include "platform/sdl/large_pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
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
    for (int i = 1; i < argc; ++i) {
        std::printf("argument: %s\n", argv[i]);
    }
    char cwd[4096] = "";
    std::printf("cwd: %s\n", getcwd(cwd, sizeof cwd) ? cwd : "(unknown)");
    const char* mark = std::getenv("LARGE_PAGES_MARK");
    std::printf("mark: %s\n", mark ? mark : "(unset)");
    return block[kBytes - 1] == 1 ? 0 : 1;
}

#include "platform/sdl/large_pages.h"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr std::string_view kHugePagesTunable = "glibc.malloc.hugetlb";

// True when the colon-separated name=value list names the tunable, whatever its value.
bool NamesTunable(std::string_view tunables, std::string_view name) {
    while (!tunables.empty()) {
        const std::size_t colon = tunables.find(':');
        const std::string_view entry = tunables.substr(0, colon);
        if (entry.substr(0, entry.find('=')) == name) {
            return true;
        }
        tunables = colon == std::string_view::npos ? std::string_view() : tunables.substr(colon + 1);
    }
    return false;
}

// The file the mapping that holds `address` was loaded from, as /proc/self/maps names it (empty
// when none).
std::string FileMappedAt(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, path;
        unsigned long inode = 0;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        const std::size_t dash = range.find('-');
        if (dash == std::string::npos) {
            continue;
        }
        const std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (address >= start && address < end) {
            return path;
        }
    }
    return {};
}

bool SameFile(const std::string& a, const char* b) {
    struct stat first {}, second {};
    return !a.empty() && stat(a.c_str(), &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

bool CanRestartItself(const ProcessStart& start) {
    return !start.secure && start.exeIsTheProgram;
}

ProcessStart ThisProcessStart() {
    ProcessStart start;
    start.secure = getauxval(AT_SECURE) != 0;
    // This function's own code lies in the program's file (the restart is linked into the program).
    const auto here = reinterpret_cast<std::uintptr_t>(&ThisProcessStart);
    start.exeIsTheProgram = SameFile(FileMappedAt(here), "/proc/self/exe");
    return start;
}

std::optional<std::string> TunablesForLargePages(std::string_view kernel_setting, const char* tunables) {
    // "always" already gives huge pages to every large mapping, "never" to none.
    if (kernel_setting.find("[madvise]") == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view current = tunables ? tunables : "";
    if (NamesTunable(current, kHugePagesTunable)) {
        return std::nullopt;
    }
    std::string wanted(current);
    if (!wanted.empty()) {
        wanted += ':';
    }
    wanted += kHugePagesTunable;
    wanted += "=1";
    return wanted;
}

std::string KernelHugePageSetting() {
    std::string setting;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), setting);
    return setting;
}

void RestartWithLargePages(char** argv) {
    const char* const before = std::getenv("GLIBC_TUNABLES");
    const std::string kept = before ? before : "";
    const std::optional<std::string> wanted = TunablesForLargePages(KernelHugePageSetting(), before);
    if (!wanted || !CanRestartItself(ThisProcessStart()) || setenv("GLIBC_TUNABLES", wanted->c_str(), 1) != 0) {
        return;
    }
    // The restarted process finds the tunable named and goes on; so there is one restart at most.
    // execv keeps the working directory and passes the environment as it now is.
    execv("/proc/self/exe", argv);
    // Not restarted: leave the variable as it was, so that nothing started later believes it.
    if (before) {
        setenv("GLIBC_TUNABLES", kept.c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
}

} // namespace platform

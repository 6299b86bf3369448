#include "platform/sdl/large_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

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

} // namespace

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
    if (!wanted || setenv("GLIBC_TUNABLES", wanted->c_str(), 1) != 0) {
        return;
    }
    // The restarted process finds the tunable named and goes on; so there is one restart at most.
    execv("/proc/self/exe", argv);
    // Not restarted: leave the variable as it was, so that nothing started later believes it.
    if (before) {
        setenv("GLIBC_TUNABLES", kept.c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
}

} // namespace platform

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The start-up writes a few hundred megabytes for the first time: the inflated archive entries and,
// on a software renderer, the sky cube's decoded storage. With 4 KB pages each page faults on its
// first write, which costs more than the writing itself (about half a second for the sky alone on a
// virtual machine). Where the kernel gives transparent huge pages only to memory that asks for them,
// glibc's malloc asks when its tunable glibc.malloc.hugetlb is 1; the tunables are read once, when the
// process starts.

// What GLIBC_TUNABLES must hold for malloc to ask for huge pages, given the kernel's setting (the
// text of /sys/kernel/mm/transparent_hugepage/enabled, the chosen mode in brackets) and the variable
// as it is (null when unset). Nothing when the process would gain nothing: the kernel gives huge pages
// to all memory or to none, or the variable already says whether malloc should ask.
std::optional<std::string> TunablesForLargePages(std::string_view kernel_setting, const char* tunables);

// The kernel's setting as /sys/kernel/mm/transparent_hugepage/enabled gives it (empty when unreadable).
std::string KernelHugePageSetting();

// Starts this program again, with the same arguments, as one whose malloc asks for huge pages, when
// TunablesForLargePages says it would gain them. Returns when it does not restart, the process as it
// was (the restart is only a speed-up).
void RestartWithLargePages(char** argv);

} // namespace platform

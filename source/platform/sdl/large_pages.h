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

// What decides whether this process can start itself again through /proc/self/exe.
struct ProcessStart {
    // The kernel started the program with raised privileges (set-user-ID or set-group-ID, file
    // capabilities; getauxval(AT_SECURE)). glibc then drops or ignores GLIBC_TUNABLES: a restart
    // would gain nothing, or find the tunable gone and restart again, for ever.
    bool secure = false;
    // /proc/self/exe is the file this program was loaded from. Not so when the program was started
    // through the dynamic loader (ld-linux-x86-64.so.2 path/to/demo, as some launchers and tools
    // do): /proc/self/exe is the loader then, and starting it with our arguments would not run us.
    bool exeIsTheProgram = false;
};

// Whether a restart through /proc/self/exe runs this program again, with what it needs to go on.
bool CanRestartItself(const ProcessStart& start);

// The facts above for this process.
ProcessStart ThisProcessStart();

// Starts this program again, with the same arguments, working directory and environment, as one
// whose malloc asks for huge pages, when TunablesForLargePages says it would gain them and
// CanRestartItself says a restart would run this program once more. Returns when it does not
// restart, the process as it was (the restart is only a speed-up).
void RestartWithLargePages(char** argv);

} // namespace platform

#include "platform/sdl/large_pages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(LargePages, TheTunableIsAddedOnlyWhereMallocMustAskAndNobodyChose) {
    struct Case {
        const char* kernel_setting;
        const char* tunables;
        const char* wanted; // null: no restart
    };
    const Case cases[] = {
        {"always defer [madvise] never", nullptr, "glibc.malloc.hugetlb=1"},
        {"always [madvise] never", "", "glibc.malloc.hugetlb=1"},
        // The user's other tunables are kept, in their order.
        {"always [madvise] never", "glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"always [madvise] never", "glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0",
         "glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        // Whoever set the tunable chose; that includes choosing no huge pages.
        {"always [madvise] never", "glibc.malloc.hugetlb=0", nullptr},
        {"always [madvise] never", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", nullptr},
        // A longer name that starts like it is another tunable.
        {"always [madvise] never", "glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        // The kernel decides for every mapping, or the setting cannot be read.
        {"[always] madvise never", nullptr, nullptr},
        {"always madvise [never]", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto wanted = platform::TunablesForLargePages(c.kernel_setting, c.tunables);
        const std::string label = std::string(c.kernel_setting) + " / " + (c.tunables ? c.tunables : "(unset)");
        if (c.wanted) {
            ASSERT_TRUE(wanted.has_value()) << label;
            EXPECT_EQ(*wanted, c.wanted) << label;
        } else {
            EXPECT_FALSE(wanted.has_value()) << label << " gave " << wanted.value_or("");
        }
    }
}

struct ProbeRun {
    int starts = 0;
    long huge_kb = -1;
    std::string tunables;
    std::vector<std::string> arguments;
    std::string cwd;
    std::string mark;
    int status = -1;
    std::string errors;
};

struct ProbeStart {
    const char* tunables = nullptr; // GLIBC_TUNABLES, null: unset
    std::string program = LARGE_PAGES_PROBE;
    std::string through;            // a program that starts it (the dynamic loader), empty: none
    std::vector<std::string> arguments;
    std::string cwd;                // empty: this one
    std::string mark;               // LARGE_PAGES_MARK, empty: unset
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs the probe program as told (at most 20 s) and reads what it says.
ProbeRun RunProbe(const ProbeStart& start) {
    const testing_support::ScopedWorkingDirectory scratch;
    const std::string errors = (scratch.Path() / "errors").string();
    std::string command;
    if (!start.cwd.empty()) {
        command += "cd " + Quoted(start.cwd) + " && ";
    }
    command += "env -u GLIBC_TUNABLES -u LARGE_PAGES_MARK ";
    if (start.tunables) {
        command += "GLIBC_TUNABLES=" + Quoted(start.tunables) + " ";
    }
    if (!start.mark.empty()) {
        command += "LARGE_PAGES_MARK=" + Quoted(start.mark) + " ";
    }
    command += "timeout 20 ";
    if (!start.through.empty()) {
        command += Quoted(start.through) + " ";
    }
    command += Quoted(start.program);
    for (const std::string& argument : start.arguments) {
        command += " " + Quoted(argument);
    }
    command += " 2>" + Quoted(errors);
    ProbeRun run;
    FILE* output = popen(command.c_str(), "r");
    if (!output) {
        return run;
    }
    char line[512];
    while (std::fgets(line, sizeof line, output)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        if (text == "started") {
            ++run.starts;
        } else if (text.rfind("huge pages kB: ", 0) == 0) {
            run.huge_kb = std::stol(text.substr(15));
        } else if (text.rfind("tunables: ", 0) == 0) {
            run.tunables = text.substr(10);
        } else if (text.rfind("argument: ", 0) == 0) {
            run.arguments.push_back(text.substr(10));
        } else if (text.rfind("cwd: ", 0) == 0) {
            run.cwd = text.substr(5);
        } else if (text.rfind("mark: ", 0) == 0) {
            run.mark = text.substr(6);
        }
    }
    run.status = pclose(output);
    std::ifstream said(errors);
    std::getline(said, run.errors, '\0');
    return run;
}

ProbeRun RunProbe(const char* tunables) {
    ProbeStart start;
    start.tunables = tunables;
    return RunProbe(start);
}

// Where the demo would restart: malloc must ask for huge pages and nobody chose otherwise.
bool KernelGivesHugePagesOnlyWhenAsked() {
    return platform::TunablesForLargePages(platform::KernelHugePageSetting(), nullptr).has_value();
}

TEST(LargePages, AProgramRestartsOnceAndItsLargeFirstWritesGetHugePages) {
    if (!KernelGivesHugePagesOnlyWhenAsked()) {
        GTEST_SKIP() << "this kernel does not give huge pages on request only";
    }
    const ProbeRun plain = RunProbe(nullptr);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.starts, 2);
    EXPECT_EQ(plain.tunables, "glibc.malloc.hugetlb=1");
    EXPECT_GT(plain.huge_kb, 0);

    const ProbeRun with_others = RunProbe("glibc.malloc.arena_max=2");
    EXPECT_EQ(with_others.starts, 2);
    EXPECT_EQ(with_others.tunables, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1");
    EXPECT_GT(with_others.huge_kb, 0);
}

TEST(LargePages, AProgramWhoseUserChoseNoHugePagesStartsOnceWithout) {
    const ProbeRun declined = RunProbe("glibc.malloc.hugetlb=0");
    EXPECT_EQ(declined.status, 0);
    EXPECT_EQ(declined.starts, 1);
    EXPECT_EQ(declined.tunables, "glibc.malloc.hugetlb=0");
    if (KernelGivesHugePagesOnlyWhenAsked()) {
        EXPECT_EQ(declined.huge_kb, 0);
    }
}

TEST(LargePages, ARestartRunsOnlyWhereItRunsThisProgramAgain) {
    const struct {
        bool secure, exeIsTheProgram, restarts;
    } cases[] = {
        {false, true, true},
        // Started through the dynamic loader: /proc/self/exe is the loader.
        {false, false, false},
        // Raised privileges: glibc drops the tunable, and the restart would repeat for ever.
        {true, true, false},
        {true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::CanRestartItself({c.secure, c.exeIsTheProgram}), c.restarts)
            << "secure " << c.secure << ", /proc/self/exe the program " << c.exeIsTheProgram;
    }
    const platform::ProcessStart self = platform::ThisProcessStart();
    EXPECT_FALSE(self.secure);
    EXPECT_TRUE(self.exeIsTheProgram);
}

// A restart keeps everything the program was started with but the tunable.
TEST(LargePages, TheRestartKeepsArgumentsWorkingDirectoryAndEnvironment) {
    if (!KernelGivesHugePagesOnlyWhenAsked()) {
        GTEST_SKIP() << "this kernel does not give huge pages on request only";
    }
    const testing_support::ScopedWorkingDirectory elsewhere;
    ProbeStart start;
    start.arguments = {"--size", "two words", "", "quote ' and \\ back"};
    start.cwd = elsewhere.Path().string();
    start.mark = "kept: yes";
    const ProbeRun run = RunProbe(start);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.starts, 2);
    EXPECT_EQ(run.arguments, start.arguments);
    EXPECT_EQ(run.cwd, std::filesystem::canonical(elsewhere.Path()).string());
    EXPECT_EQ(run.mark, "kept: yes");
}

// Some launchers and tools start programs through the dynamic loader: the program then starts once,
// without the restart (which would start the loader without the program), and goes on.
TEST(LargePages, AProgramStartedThroughTheLoaderStartsOnceAndGoesOn) {
    const char* const loader = "/lib64/ld-linux-x86-64.so.2";
    if (access(loader, X_OK) != 0) {
        GTEST_SKIP() << "no dynamic loader at " << loader;
    }
    ProbeStart start;
    start.through = loader;
    start.arguments = {"one", "two"};
    const ProbeRun run = RunProbe(start);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.starts, 1);
    EXPECT_EQ(run.tunables, "(unset)");
    EXPECT_EQ(run.arguments, start.arguments);
}

// A program with raised privileges (here set-user-ID to another user, which sets AT_SECURE) starts
// once: glibc drops the tunable there, and a restart would restart again for ever.
TEST(LargePages, ASetUserIdProgramStartsOnce) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "making a set-user-ID program for another user needs root";
    }
    const testing_support::ScopedWorkingDirectory folder;
    const std::filesystem::path copy = folder.Path() / "probe";
    std::filesystem::copy_file(LARGE_PAGES_PROBE, copy);
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(chown(copy.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(copy.c_str(), 04755), 0);
    ProbeStart start;
    start.program = copy.string();
    const ProbeRun run = RunProbe(start);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.starts, 1);
}

} // namespace

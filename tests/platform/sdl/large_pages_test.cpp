#include "platform/sdl/large_pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
    int status = -1;
};

// Runs the probe program with GLIBC_TUNABLES as given (null: unset) and reads what it says.
ProbeRun RunProbe(const char* tunables) {
    std::string command = "env -u GLIBC_TUNABLES ";
    if (tunables) {
        command += std::string("GLIBC_TUNABLES=") + tunables + " ";
    }
    command += LARGE_PAGES_PROBE;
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
        }
    }
    run.status = pclose(output);
    return run;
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

} // namespace

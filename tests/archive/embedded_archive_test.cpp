// The executables carry build/orvane-alpha.zip as resource 129; this test program links the same
// object, so it checks the resource the demo mounts.
#include "archive/archive.h"
#include "platform/resources.h"
#include "zip_pack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// The executables' file name ending on this platform.
#ifndef DEMO_EXECUTABLE_SUFFIX
#define DEMO_EXECUTABLE_SUFFIX ""
#endif

namespace {

// Without DEMO_BUILD_DIR the paths resolve against the working directory.
std::filesystem::path BuildDir() {
    const char* dir = std::getenv("DEMO_BUILD_DIR");
    return dir != nullptr ? dir : ".";
}

// A file that cannot be opened gives an empty string, not an error, so callers assert that the
// result is non-empty before using it.
std::string ReadDiskFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EmbeddedArchive, ResourceHoldsThePackedArchiveByteForByte) {
    const auto resource = platform::FindResource(platform::kArchiveResourceId);
    ASSERT_TRUE(resource.has_value());
    const std::string packed = ReadDiskFile(BuildDir() / "orvane-alpha.zip");
    ASSERT_FALSE(packed.empty());
    // The size must match first, since memcmp reads packed.size() bytes from the resource.
    ASSERT_EQ(resource->size(), packed.size());
    EXPECT_EQ(std::memcmp(resource->data(), packed.data(), packed.size()), 0);
    EXPECT_FALSE(platform::FindResource(130).has_value());
}

TEST(EmbeddedArchive, BothExecutablesCarryTheArchive) {
    const std::string packed = ReadDiskFile(BuildDir() / "orvane-alpha.zip");
    // find() reports an empty string at position 0 of any text, so without this check a missing
    // archive would pass for both executables.
    ASSERT_FALSE(packed.empty());
    for (const char* executable : {"demo", "demo-debug"}) {
        SCOPED_TRACE(executable);
        EXPECT_NE(ReadDiskFile(BuildDir() / (std::string(executable) + DEMO_EXECUTABLE_SUFFIX)).find(packed),
                  std::string::npos);
    }
}

TEST(EmbeddedArchive, EveryFileOfTheContentTreeReadsBackFromTheMountedResource) {
    Mount();
    const auto tree = pack::CollectTree(BuildDir(), "dat");
    ASSERT_FALSE(tree.empty());
    for (const pack::ZipEntry& entry : tree) {
        // Directory entries end in a slash and have no contents to compare.
        if (entry.name.back() == '/') {
            continue;
        }
        SCOPED_TRACE(entry.name);
        // EXPECT rather than ASSERT lets the loop go on to the other files and still reach
        // UnmountArchive().
        EXPECT_EQ(ReadArchiveFile(entry.name), entry.bytes);
    }
    UnmountArchive();
}

} // namespace

/*
 * Tests mounting a zip held in memory as the executable's resource and reading files from it
 * through PhysicsFS. The fixture keeps the bytes, overrides the resource and mounts it; the tests
 * then read by path and compare either the content or the error text. PhysicsFS is global to the
 * process, so a test has to leave it shut down for the next one.
 */
#include "archive/archive.h"
#include "platform/resources.h"
#include "zip_pack.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <random>
#include <stdexcept>

namespace {

std::string RandomBytes(std::size_t count, unsigned seed) {
    // mt19937 gives the same sequence for a seed on every platform, so the fixture bytes are
    // reproducible.
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

std::string BuildArchive(const std::vector<pack::ZipEntry>& entries) {
    std::string archive;
    std::string error;
    EXPECT_TRUE(pack::BuildZip(entries, archive, error)) << error;
    return archive;
}

const std::string kText = "Vertex Count: 3\n\nData:\n\n";
// Random bytes hardly compress, so the packed data stays near 100,000 bytes, long enough for the
// corruption test to overwrite its middle.
const std::string kBinary = RandomBytes(100'000, 7);

std::string FixtureArchive() {
    return BuildArchive({{"dat/", ""},
                         {"dat/empty.txt", ""},
                         {"dat/models/", ""},
                         {"dat/models/a.txt", kText},
                         {"dat/models/random.bin", kBinary}});
}

// Returns a marker when nothing is thrown, so a missing error shows up as a text mismatch.
std::string WhatOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

// Mounts the given bytes as the executable's archive resource, as the demo does at start-up.
class MountedArchive : public ::testing::Test {
protected:
    void MountAsResource(std::optional<std::string> bytes) {
        // Stored in the member first, because the span given to the override points into this
        // string and must stay valid while mounted.
        m_bytes = std::move(bytes);
        std::optional<std::span<const std::byte>> resource;
        if (m_bytes) {
            resource = std::as_bytes(std::span(m_bytes->data(), m_bytes->size()));
        }
        m_override.emplace(platform::kArchiveResourceId, resource);
        Mount();
    }

    void TearDown() override {
        if (PHYSFS_isInit() != 0) {
            // Unmounting fails while any file of the archive is still open.
            if (m_bytes && PHYSFS_getMountPoint(kArchiveName) != nullptr) {
                EXPECT_NE(PHYSFS_unmount(kArchiveName), 0) << "a file handle was left open";
            }
            UnmountArchive();
        }
    }

    std::optional<std::string> m_bytes;
    std::optional<platform::ScopedResourceOverride> m_override;
};

TEST_F(MountedArchive, ReadsWholeFilesAtTheirPaths) {
    MountAsResource(FixtureArchive());
    EXPECT_EQ(ReadArchiveFile("dat/models/a.txt"), kText);
    EXPECT_EQ(ReadArchiveFile("dat/models/random.bin"), kBinary);
    EXPECT_EQ(ReadArchiveFile("/dat/models/a.txt"), kText) << "mounted at the root";
    EXPECT_STREQ(PHYSFS_getMountPoint(kArchiveName), "/");
}

TEST_F(MountedArchive, EmptyFileReadsAsEmptyString) {
    MountAsResource(FixtureArchive());
    EXPECT_EQ(ReadArchiveFile("dat/empty.txt"), "");
}

TEST_F(MountedArchive, MissingPathRaisesWithThatExactPath) {
    MountAsResource(FixtureArchive());
    EXPECT_EQ(WhatOf([] { ReadArchiveFile("dat/models/missing file.txt"); }),
              "Failed to open file: dat/models/missing file.txt");
    EXPECT_EQ(WhatOf([] { ReadArchiveFile(""); }), "Failed to open file: ");
}

// Whatever the resource holds, mounting is silent and the reader fails with its own message.
TEST_F(MountedArchive, UnusableResourcesMountNothing) {
    const std::string good = FixtureArchive();
    // Cutting 30 bytes removes the zip's end record, at least 22 bytes long, and with it the way
    // to find the directory.
    const struct {
        const char* name;
        std::optional<std::string> bytes;
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"not a zip", RandomBytes(4096, 3)},
        {"truncated", good.substr(0, good.size() / 2)},
        {"directory cut off", good.substr(0, good.size() - 30)},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        MountAsResource(item.bytes);
        EXPECT_EQ(WhatOf([] { ReadArchiveFile("dat/models/a.txt"); }), "Failed to open file: dat/models/a.txt");
        // Run by hand so that the next case mounts afresh; the fixture's own call afterwards finds
        // PhysicsFS shut down and does nothing.
        TearDown();
    }
}

TEST_F(MountedArchive, CorruptedDataFailsToReadCompletely) {
    std::string archive = FixtureArchive();
    // The random file's deflated data follows its local header; overwrite its middle.
    const std::size_t at = archive.find("dat/models/random.bin");
    ASSERT_NE(at, std::string::npos);
    // Overwrites 59,000 bytes starting 1000 after the name, leaving the headers and the directory
    // intact. The file therefore still opens, and the failure comes only when it is read.
    for (std::size_t i = at + 1000; i < at + 60'000; ++i) {
        archive[i] = static_cast<char>(0xFF);
    }
    MountAsResource(archive);
    EXPECT_EQ(WhatOf([] { ReadArchiveFile("dat/models/random.bin"); }), "Failed to read file completely");
    EXPECT_EQ(ReadArchiveFile("dat/models/a.txt"), kText) << "other files stay readable";
}

TEST_F(MountedArchive, UnmountRemovesTheArchive) {
    MountAsResource(FixtureArchive());
    UnmountArchive();
    // Replaces the override with a missing resource, so the second mount cannot find the old
    // bytes.
    m_override.emplace(platform::kArchiveResourceId, std::nullopt);
    EXPECT_EQ(PHYSFS_isInit(), 0);
    Mount(); // a later start without a resource finds nothing, and does not crash
    EXPECT_EQ(PHYSFS_getMountPoint(kArchiveName), nullptr);
    EXPECT_EQ(WhatOf([] { ReadArchiveFile("dat/models/a.txt"); }), "Failed to open file: dat/models/a.txt");
}

TEST(ArchiveShutdown, IsSafeWhenNothingWasEverStarted) {
    // Holds only if earlier tests in the same process have shut PhysicsFS down.
    ASSERT_EQ(PHYSFS_isInit(), 0);
    UnmountArchive();
    UnmountArchive();
    EXPECT_EQ(PHYSFS_isInit(), 0);
}

} // namespace

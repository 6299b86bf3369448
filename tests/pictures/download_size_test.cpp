// What every viewer of the page downloads before the first frame: the packed archive.
#include "generated_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Download, ThePackedArchiveTakesAtMostEightMegabytes) {
    const std::filesystem::path archive = pictures_test::BuildFile("orvane-alpha.zip");
    ASSERT_TRUE(std::filesystem::exists(archive)) << archive;
    EXPECT_LE(std::filesystem::file_size(archive), 8'000'000u);
}

} // namespace

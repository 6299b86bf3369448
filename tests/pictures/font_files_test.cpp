// The overlay's glyph file, read the way the overlay reads it, against its image.
#include "generated_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using pictures_test::BuildFile;
using pictures_test::Le16;
using pictures_test::ReadBuildFile;

TEST(FontFiles, GlyphTableHas95EntriesThatMatchTheGlyphsInTheImage) {
    const std::vector<std::uint8_t> tga = ReadBuildFile("data/font/font01.tga");
    ASSERT_GT(tga.size(), 18u);
    const int width = Le16(tga, 12), height = Le16(tga, 14);
    ASSERT_EQ(height, 32);
    std::ifstream in(BuildFile("data/font/font01.txt"));
    ASSERT_TRUE(in);
    double previousRight = 0;
    for (int code = 32; code <= 126; ++code) {
        // Skip the code up to its space, then the character up to the next space.
        char c = 0;
        while (in.get(c) && c != ' ') {
        }
        while (in.get(c) && c != ' ') {
        }
        double left = 0, right = 0;
        int glyphWidth = 0;
        in >> left >> right >> glyphWidth;
        ASSERT_TRUE(in) << "entry " << code;
        EXPECT_GE(left, previousRight) << "entry " << code;
        EXPECT_GT(right, left) << "entry " << code;
        EXPECT_LE(right, 1.0f);
        EXPECT_NEAR((right - left) * width, glyphWidth, 0.01) << "entry " << code;
        previousRight = right;
        // Every visible character has coverage inside its extent.
        int covered = 0;
        for (int x = static_cast<int>(std::lround(left * width)); x < static_cast<int>(std::lround(right * width)); ++x) {
            for (int y = 0; y < height; ++y) {
                covered += tga[18 + (static_cast<std::size_t>(y) * width + x) * 4 + 3] > 128;
            }
        }
        if (code == 32) {
            EXPECT_EQ(covered, 0);
        } else {
            EXPECT_GT(covered, 0) << "character " << static_cast<char>(code);
        }
    }
    std::string rest;
    in >> rest;
    EXPECT_TRUE(rest.empty()) << "text after the 95th entry: " << rest;
}

} // namespace

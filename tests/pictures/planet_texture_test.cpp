// How the planets' pictures are stored: rows in pairs, texels shared towards the poles.
#include "planet_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Every texel different, so that whatever is shared shows.
pictures::Image Distinct(int width, int height) {
    pictures::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.At(x, y);
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(x * 3 + y * 5);
            p[2] = static_cast<std::uint8_t>(y * 11 + x);
            p[3] = 255;
        }
    }
    return image;
}

TEST(PlanetTexture, TexelsAreSharedInRunsThatSpanNoMoreThanOneTexelAtTheEquator) {
    const int width = 64, height = 64;
    const pictures::Image paired = pictures::PairRows(Distinct(width, height));
    const pictures::Image stored = pictures::ShareColumnsTowardsPoles(paired);
    int sharedRows = 0, longestRun = 1;
    for (int y = 0; y < height; ++y) {
        // The texels of the source are all different: a run of equal ones is a shared texel.
        int run = 1;
        while (run < width && std::memcmp(stored.At(run, y), stored.At(0, y), 4) == 0) {
            ++run;
        }
        ASSERT_EQ(width % run, 0) << "row " << y;
        ASSERT_EQ(run & (run - 1), 0) << "row " << y;
        // Both rows of a pair lie at the pair's middle latitude.
        const double across = std::cos((0.5 - ((y & ~1) + 1.0) / height) * 3.14159265358979323846);
        EXPECT_TRUE(run == 1 || run * across < 1) << "row " << y << ": " << run << " texels span more than one at the equator";
        EXPECT_TRUE(2 * run * across >= 1 || width % (2 * run) != 0) << "row " << y << ": runs of " << run << " could be longer";
        sharedRows += run > 1;
        longestRun = std::max(longestRun, run);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int k = 0; k < run; ++k) {
                    sum += paired.At(x / run * run + k, y)[c];
                }
                ASSERT_EQ(stored.At(x, y)[c], (sum + run / 2) / run) << "texel " << x << "," << y << " channel " << c;
            }
            if (y % 2 == 1) {
                // The rows of a pair stay equal, so the second still costs deflate nothing.
                ASSERT_EQ(std::memcmp(stored.At(x, y), stored.At(x, y - 1), 4), 0) << "texel " << x << "," << y;
            }
        }
    }
    // Beyond 60 degrees: the five pairs of each side whose middle row lies within a sixth of the
    // height of the pole. Near the poles the runs grow long.
    EXPECT_EQ(sharedRows, 20);
    EXPECT_GE(longestRun, 16);
}

} // namespace

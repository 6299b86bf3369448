// How the planets' pictures are stored: rows in pairs, blocks no finer than the mip level the
// sampler takes where the scene shows them, texels shared towards the poles.
#include "planet_textures.h"
#include "texture_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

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

// The rounded average of the source over a block, channel c.
int BlockAverage(const pictures::Image& source, int x0, int y0, int run, int rows, int c) {
    int sum = 0;
    for (int y = y0; y < y0 + rows; ++y) {
        for (int x = x0; x < x0 + run; ++x) {
            sum += source.At(x, y)[c];
        }
    }
    return (sum + run * rows / 2) / (run * rows);
}

// The blocks of a stored picture of distinct texels: for each row, the length of its runs of
// equal texels (all runs of a row are equal), and for each row the number of rows of its band.
struct Blocks {
    std::vector<int> run;
    std::vector<int> rows;
};

Blocks FindBlocks(const pictures::Image& stored) {
    Blocks b;
    for (int y = 0; y < stored.height; ++y) {
        int run = 1;
        while (run < stored.width && std::memcmp(stored.At(run, y), stored.At(0, y), 4) == 0) {
            ++run;
        }
        b.run.push_back(run);
    }
    for (int y = 0; y < stored.height;) {
        int rows = 1;
        while (y + rows < stored.height && std::memcmp(stored.At(0, y + rows), stored.At(0, y), 4) == 0) {
            ++rows;
        }
        b.rows.insert(b.rows.end(), static_cast<std::size_t>(rows), rows);
        y += rows;
    }
    return b;
}

// Every block is aligned to its own size, as the mip levels are, a power of two, and holds the
// average of the source over it.
void ExpectAlignedBlockAverages(const pictures::Image& source, const pictures::Image& stored, const Blocks& b) {
    for (int y = 0; y < stored.height; ++y) {
        const int run = b.run[static_cast<std::size_t>(y)], rows = b.rows[static_cast<std::size_t>(y)];
        ASSERT_EQ(source.width % run, 0) << "row " << y;
        ASSERT_EQ(run & (run - 1), 0) << "row " << y;
        ASSERT_EQ(rows & (rows - 1), 0) << "row " << y;
        const int y0 = y / rows * rows;
        ASSERT_EQ(y0 % rows, 0) << "row " << y;
        for (int x = 0; x < stored.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(stored.At(x, y)[c], BlockAverage(source, x / run * run, y0, run, rows, c))
                    << "texel " << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST(PlanetTexture, WithoutASeenSizeRowsArePairedAndTexelsSharedInRunsThatSpanNoMoreThanOneTexelAtTheEquator) {
    const int width = 64, height = 64;
    const pictures::Image source = Distinct(width, height);
    const pictures::Image stored = pictures::StoreAtSeenSize(source, std::nullopt);
    const Blocks b = FindBlocks(stored);
    ExpectAlignedBlockAverages(source, stored, b);
    int sharedRows = 0, longestRun = 1;
    for (int y = 0; y < height; ++y) {
        const int run = b.run[static_cast<std::size_t>(y)];
        // The rows of a pair stay equal, so the second still costs deflate nothing.
        EXPECT_EQ(b.rows[static_cast<std::size_t>(y)], 2) << "row " << y;
        // Both rows of a pair lie at the pair's middle latitude.
        const double across = std::cos((0.5 - ((y & ~1) + 1.0) / height) * kPi);
        EXPECT_TRUE(run == 1 || run * across < 1) << "row " << y << ": " << run << " texels span more than one at the equator";
        EXPECT_TRUE(2 * run * across >= 1 || width % (2 * run) != 0) << "row " << y << ": runs of " << run << " could be longer";
        sharedRows += run > 1;
        longestRun = std::max(longestRun, run);
    }
    // Beyond 60 degrees: the five pairs of each side whose middle row lies within a sixth of the
    // height of the pole. Near the poles the runs grow long.
    EXPECT_EQ(sharedRows, 20);
    EXPECT_GE(longestRun, 16);
}

// A body seen from the side at a given size, and how large its texture is.
struct SeenCase {
    const char* name;
    pictures::SeenSize seen;
    int size;
};

void PrintTo(const SeenCase& c, std::ostream* out) { *out << c.name; }

class PlanetTextureAtSeenSize : public testing::TestWithParam<SeenCase> {};

TEST_P(PlanetTextureAtSeenSize, BlocksAreNoFinerThanPairsNorCoarserThanTheLevelSampledAndKeepTheirAverages) {
    const SeenCase& c = GetParam();
    const pictures::Image source = Distinct(c.size, c.size);
    const pictures::Image stored = pictures::StoreAtSeenSize(source, c.seen);
    const Blocks b = FindBlocks(stored);
    ExpectAlignedBlockAverages(source, stored, b);
    int largerBlocks = 0;
    for (int y = 0; y < c.size; ++y) {
        const int rows = b.rows[static_cast<std::size_t>(y)], run = b.run[static_cast<std::size_t>(y)];
        const double latitude = (0.5 - (y + 0.5) / c.size) * kPi;
        const double level = pictures::FinestSampledLevel(c.seen, latitude, c.size, c.size);
        EXPECT_GE(rows, 2) << "row " << y;
        EXPECT_LE(rows, pictures::kLargestStoredBlock) << "row " << y;
        // Taller than a pair only where the sampler never takes a level finer than the band.
        EXPECT_TRUE(rows == 2 || std::exp2(level) >= rows) << "row " << y << ": bands of " << rows << " at level " << level;
        // The runs are as long as the band, but no longer than the poles' sharing asks.
        const double across = std::cos((0.5 - (y / rows * rows + rows * 0.5) / c.size) * kPi);
        const bool poleRun = run * across < 1 && 2 * run * across >= 1;
        EXPECT_TRUE(run == std::min(rows, static_cast<int>(std::exp2(std::floor(level)))) || run == rows || poleRun || run == 1)
            << "row " << y << ": runs of " << run << " in bands of " << rows;
        largerBlocks += rows > 2;
    }
    EXPECT_GT(largerBlocks, 0) << "the seen size should leave out detail somewhere";
}

TEST_P(PlanetTextureAtSeenSize, EveryLevelTheSamplerTakesAboveThePicturesOwnIsThatOfTheFullPicture) {
    const SeenCase& c = GetParam();
    // Noise: any average over more texels than a level's shows.
    pictures::Image source(c.size, c.size);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < source.rgba.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        source.rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(state >> 24);
    }
    const pictures::Image stored = pictures::StoreAtSeenSize(source, c.seen);
    const Blocks b = FindBlocks(pictures::StoreAtSeenSize(Distinct(c.size, c.size), c.seen));
    const std::vector<pictures::TextureLevel> got = pictures::MipLevels(stored), want = pictures::MipLevels(source);
    // Level 0 holds the pairs of rows, and the runs towards the poles were always a little wider
    // than the level there: elsewhere, a level the sampler takes (one it takes for rows less than
    // a level above it) differs from the full picture's by the rounding of averages only.
    int checked = 0;
    for (std::size_t level = 1; level < got.size(); ++level) {
        const int scale = 1 << level, width = got[level].width;
        for (int y = 0; y < got[level].height; ++y) {
            bool taken = false, poleRun = false;
            for (int row = y * scale; row < (y + 1) * scale; ++row) {
                const double latitude = (0.5 - (row + 0.5) / c.size) * kPi;
                taken = taken || pictures::FinestSampledLevel(c.seen, latitude, c.size, c.size) < static_cast<double>(level) + 1;
                poleRun = poleRun || b.run[static_cast<std::size_t>(row)] > std::max(scale, b.rows[static_cast<std::size_t>(row)]);
            }
            if (!taken || poleRun) {
                continue;
            }
            for (int i = y * width * 3; i < (y + 1) * width * 3; ++i) {
                ASSERT_NEAR(got[level].rgb[static_cast<std::size_t>(i)], want[level].rgb[static_cast<std::size_t>(i)], 2.0)
                    << "level " << level << " texel " << i / 3 % width << "," << y;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The moon and the planet as the scene shows them, and a small body seen far off.
INSTANTIATE_TEST_SUITE_P(Bodies, PlanetTextureAtSeenSize,
                         testing::Values(SeenCase{"moon", pictures::MoonSeenSize(), 256}, SeenCase{"planet", pictures::MarsSeenSize(), 256},
                                         SeenCase{"far", {1.0, 200.0, -0.3, 1303.7, 1.0}, 128}),
                         [](const testing::TestParamInfo<SeenCase>& p) { return p.param.name; });

// Where the sampler looks: the level of detail worked out here from the sphere's points projected
// through a pinhole camera, one texel apart, without the closed form.
TEST(PlanetTexture, TheFinestSampledLevelIsTheTexelsPerPixelOfTheProjectedSphere) {
    const int width = 1024, height = 1024;
    const pictures::SeenSize seen{15.0, 100.0, 0.04, 1303.7, 1.3};
    for (double latitudeDegrees : {-60.0, -20.0, 0.0, 2.3, 30.0, 70.0}) {
        SCOPED_TRACE(latitudeDegrees);
        const double latitude = latitudeDegrees * kPi / 180;
        // Camera at the origin looking along +z at a centre `nearestDistance` away, tilted so
        // that it looks down on `viewerLatitude`; the meridian facing it lies at longitude 0.
        auto project = [&](double lat, double lon, double* sx, double* sy) {
            const double x = seen.radius * std::cos(lat) * std::sin(lon);
            const double yWorld = seen.radius * std::sin(lat), zWorld = -seen.radius * std::cos(lat) * std::cos(lon);
            // Turn the body so that the viewer latitude faces the camera.
            const double y = yWorld * std::cos(seen.viewerLatitude) + zWorld * std::sin(seen.viewerLatitude);
            const double z = -yWorld * std::sin(seen.viewerLatitude) + zWorld * std::cos(seen.viewerLatitude) + seen.nearestDistance;
            *sx = seen.pixelsPerUnit * seen.widening * x / z;
            *sy = seen.pixelsPerUnit * y / z;
        };
        double x0, y0, x1, y1, x2, y2;
        const double dLat = kPi / height, dLon = 2 * kPi / width;
        project(latitude, 0, &x0, &y0);
        project(latitude + dLat, 0, &x1, &y1);
        project(latitude, dLon, &x2, &y2);
        const double texelsPerPixel = std::max(1 / std::hypot(x1 - x0, y1 - y0), 1 / std::hypot(x2 - x0, y2 - y0));
        EXPECT_NEAR(pictures::FinestSampledLevel(seen, latitude, width, height), std::log2(texelsPerPixel), 0.01);
    }
    // Beyond the limb, and at the poles, no row is ever seen.
    EXPECT_TRUE(std::isinf(pictures::FinestSampledLevel(seen, -1.55, width, height)));
    EXPECT_TRUE(std::isinf(pictures::FinestSampledLevel(seen, kPi / 2, width, height)));
}

} // namespace

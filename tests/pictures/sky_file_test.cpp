// The sky cube map: header and size byte by byte, blocks decoded by the test's own decoder.
#include "generated_files.h"
#include "gpu/bc7_reference_decoder.h"
#include "parallel.h"
#include "sky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using gpu_test::DecodeBc7BlockReference;
using pictures_test::Le32;
using pictures_test::ReadBuildFile;

// One face's whole mip chain at 16 bytes per 4 x 4 block: 512² + 256² + ... + 1² = 349525 blocks
// for the levels from 2048 down to 4 texels, plus one block each for 2 x 2 and 1 x 1, makes 349527
// * 16 = 5592432.
constexpr std::size_t kFaceBytes = 5592432;

// The file is read once for the suite, and its bytes are then shared read-only by the tests, so
// Bytes() is valid only between SetUpTestSuite and TearDownTestSuite. LevelOffset turns a face and
// level into a byte position, and DecodeLevel builds on it to give plain RGBA texels.
class SkyFile : public testing::Test {
protected:
    static void SetUpTestSuite() { s_bytes = new std::vector<std::uint8_t>(ReadBuildFile("dat/skybox03.dds")); }
    static void TearDownTestSuite() {
        delete s_bytes;
        s_bytes = nullptr;
    }
    static const std::vector<std::uint8_t>& Bytes() { return *s_bytes; }

    // Offset of the first block of a face's mip level.
    static std::size_t LevelOffset(int face, int level) {
        // The faces follow the 148 bytes of headers (4 magic, 124 DDS header, 20 DX10 extension),
        // each with its complete mip chain before the next face starts.
        std::size_t offset = 148 + static_cast<std::size_t>(face) * kFaceBytes;
        for (int l = 0, size = 2048; l < level; ++l, size = std::max(1, size / 2)) {
            // A level smaller than a block still takes a whole one, hence the floor of 1 for sizes
            // 2 and 1.
            const std::size_t blocks = static_cast<std::size_t>(std::max(1, size / 4));
            offset += blocks * blocks * 16;
        }
        return offset;
    }

    // The decoded texels of a whole level (levels of 4 x 4 texels and more).
    static std::vector<std::uint8_t> DecodeLevel(int face, int level) {
        const int size = 2048 >> level;
        // For sizes 2 and 1 the result is still a full 4 x 4 block, so a caller must step rows by
        // max(4, size) texels, not by size.
        const int blocks = std::max(1, size / 4);
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(blocks) * blocks * 64);
        const std::size_t base = LevelOffset(face, level);
        for (int by = 0; by < blocks; ++by) {
            for (int bx = 0; bx < blocks; ++bx) {
                std::uint8_t block[64];
                EXPECT_TRUE(DecodeBc7BlockReference(&Bytes()[base + (static_cast<std::size_t>(by) * blocks + bx) * 16], block));
                for (int y = 0; y < 4; ++y) {
                    // Blocks are stored one after another but the result is in rows, so each of a
                    // block's four 16-byte rows goes to its own image row, blocks * 4 texels wide.
                    std::memcpy(&texels[((static_cast<std::size_t>(by) * 4 + y) * blocks * 4 + bx * 4) * 4], &block[y * 16], 16);
                }
            }
        }
        return texels;
    }

    static std::vector<std::uint8_t>* s_bytes;
};

std::vector<std::uint8_t>* SkyFile::s_bytes = nullptr;

TEST_F(SkyFile, HasTheDx10Bc7CubeHeaderAndExactSize) {
    const auto& b = Bytes();
    // Must stay an ASSERT ahead of the rest: the fixed offsets below are read only once the size
    // is known to hold them.
    ASSERT_EQ(b.size(), 33554740u);
    EXPECT_EQ(std::memcmp(b.data(), "DDS ", 4), 0);
    struct Field {
        std::size_t offset;
        std::uint32_t value;
        const char* name;
    };
    const Field fields[] = {
        {4, 124, "header size"},  {12, 2048, "height"},         {16, 2048, "width"},          {28, 12, "mip levels"},
        {76, 32, "pixel format size"}, {80, 0x4, "pixel format flags"}, {128, 98, "DXGI format BC7_UNORM"},
        {132, 3, "resource dimension TEXTURE2D"}, {136, 0x4, "misc flag TEXTURECUBE"}, {140, 1, "array size"},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(Le32(b, f.offset), f.value) << f.name;
    }
    EXPECT_EQ(std::memcmp(&b[84], "DX10", 4), 0);
    EXPECT_EQ(Le32(b, 8) & 0x2, 0x2u);          // height present
    EXPECT_EQ(Le32(b, 8) & 0x800000, 0u);       // not a volume
    // 0xFE00 is the cube map bit 0x200 together with the six face bits 0x400 to 0x8000.
    EXPECT_EQ(Le32(b, 112) & 0xFE00, 0xFE00u);  // a cube with all six faces
    // Face 6 would start just past the last one: 148 + 6 * 5592432 = 33554740, which ties the
    // helper's arithmetic to the real file size.
    EXPECT_EQ(LevelOffset(6, 0), b.size());
}

TEST_F(SkyFile, Level0BlocksDecodeCloseToTheSkyTheyWereMadeFrom) {
    const pictures::StarSky sky;
    // A few blocks of every face: the centre, an edge, a corner.
    const int spots[3][2] = {{1024, 1024}, {2044, 600}, {0, 0}};
    for (int face = 0; face < 6; ++face) {
        for (const auto& spot : spots) {
            std::vector<float> source;
            sky.RenderRegion(face, spot[0], spot[1], 4, 4, source);
            const std::size_t block = LevelOffset(face, 0) + (static_cast<std::size_t>(spot[1] / 4) * 512 + spot[0] / 4) * 16;
            std::uint8_t decoded[64];
            ASSERT_TRUE(DecodeBc7BlockReference(&Bytes()[block], decoded)) << "face " << face;
            double squared = 0;
            for (int i = 0; i < 16; ++i) {
                for (int c = 0; c < 3; ++c) {
                    const double d = decoded[i * 4 + c] - pictures::EncodeSkyValue(source[static_cast<std::size_t>(i * 3 + c)]);
                    squared += d * d;
                }
                EXPECT_EQ(decoded[i * 4 + 3], 255);
            }
            // 16 texels times 3 colour channels; alpha is checked apart, for exactly 255.
            const double mse = squared / 48;
            EXPECT_LT(mse, 10.0) << "face " << face << " block at " << spot[0] << "," << spot[1];
        }
    }
}

TEST_F(SkyFile, Level0OfEveryFaceStaysAtLeast48DbFromTheSkyItWasMadeFrom) {
    const pictures::StarSky sky;
    for (int face = 0; face < 6; ++face) {
        const std::vector<std::uint8_t> texels = DecodeLevel(face, 0);
        // Has to divide 2048 evenly: 64 rows give 32 bands that cover the face.
        constexpr int kRows = 64;
        std::array<double, 2048 / kRows> squared{};
        // Each band adds only to its own element of squared, so the bands need no lock; the sums
        // are joined after the loop.
        pictures::ParallelFor(squared.size(), [&](std::size_t band) {
            std::vector<float> source;
            sky.RenderRegion(face, 0, static_cast<int>(band) * kRows, 2048, kRows, source);
            for (std::size_t i = 0; i < 2048u * kRows; ++i) {
                for (std::size_t c = 0; c < 3; ++c) {
                    const double d = texels[(band * kRows * 2048 + i) * 4 + c] - pictures::EncodeSkyValue(source[i * 3 + c]);
                    squared[band] += d * d;
                }
            }
        });
        double total = 0;
        for (double s : squared) {
            total += s;
        }
        // 48 dB allows a mean squared error of about 1.03 (255² / 10^4.8). An exact match divides
        // by zero, which gives infinity and passes.
        const double psnr = 10 * std::log10(255.0 * 255.0 / (total / (2048.0 * 2048.0 * 3)));
        EXPECT_GE(psnr, 48.0) << "face " << face;
    }
}

// Display value back to linear light: display gamma, then the soft shoulder undone (the small
// levels hold no saturated texel, where the shoulder cannot be undone).
double ToLinear(std::uint8_t v) { return -std::log(1.0 - std::min(0.999, std::pow(v / 255.0, 2.2))) / 1.15; }

// Means are compared over a whole face and in linear light, since averaging display values would
// give another result. Each level from 4 to 11 is held against the one just before it, not against
// level 3.
TEST_F(SkyFile, EachSmallMipLevelAveragesTheLevelAboveIt) {
    for (int face = 0; face < 6; ++face) {
        // Negative means no level has been measured yet, so level 3 only sets the starting value.
        double previous = -1;
        for (int level = 3; level < 12; ++level) {
            const std::vector<std::uint8_t> texels = DecodeLevel(face, level);
            const int size = std::max(1, 2048 >> level);
            double sum = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // Below 4 texels the row step stays 4, the width of the decoded block, and
                    // only its top left size x size texels are counted.
                    const std::uint8_t* p = &texels[(static_cast<std::size_t>(y) * std::max(4, size) + x) * 4];
                    sum += ToLinear(p[0]) + ToLinear(p[1]) + ToLinear(p[2]);
                }
            }
            const double mean = sum / (size * size);
            if (previous >= 0) {
                // The fixed 1e-4 keeps the tolerance from shrinking to nothing on a nearly black
                // face.
                EXPECT_NEAR(mean, previous, previous * 0.12 + 1e-4) << "face " << face << " level " << level;
            }
            previous = mean;
        }
    }
}

TEST_F(SkyFile, NeighbouringFacesMeetWithoutASeam) {
    // The right edge of +Z (face 4) continues into the left edge of +X (face 0).
    const std::vector<std::uint8_t> z = DecodeLevel(4, 2), x = DecodeLevel(0, 2);
    double across = 0, within = 0;
    for (int row = 0; row < 512; ++row) {
        auto lum = [&](const std::vector<std::uint8_t>& t, int column) {
            const std::uint8_t* p = &t[(static_cast<std::size_t>(row) * 512 + column) * 4];
            return (p[0] + p[1] + p[2]) / 3.0;
        };
        across += std::fabs(lum(z, 511) - lum(x, 0));
        within += std::fabs(lum(z, 510) - lum(z, 511)) + std::fabs(lum(x, 0) - lum(x, 1));
    }
    // Each row adds one step to across but two to within, hence the half. With steps of 2 inside
    // the faces, within is 2048 and the limit 1600, or 3.125 per row; the 64 leaves an eighth of a
    // value per row where the sky is flat.
    EXPECT_LT(across, within / 2 * 1.5 + 64);
}

} // namespace

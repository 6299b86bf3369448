// The TGA images, checked with ImageMagick and byte by byte.
#include "generated_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

using pictures_test::BuildFile;
using pictures_test::Le16;
using pictures_test::ReadBuildFile;
using pictures_test::RunCommand;

// A width of 0 means the width is not fixed in advance and is taken from the file's header. The
// height is always given.
struct TgaCase {
    const char* path;
    int width, height;
    bool opaque;
};

class TgaFileTest : public testing::TestWithParam<TgaCase> {};

TEST_P(TgaFileTest, ImageMagickReadsA32BitImageWithAlphaOfTheRightSize) {
    const TgaCase& tga = GetParam();
    const int width = tga.width ? tga.width : Le16(ReadBuildFile(tga.path), 12);
    // Error output is merged into the description, so a missing tool or unreadable file appears in
    // the failed comparison below.
    const std::string description =
        RunCommand("identify -format '%w %h %z %[channels] %m' '" + BuildFile(tga.path).string() + "' 2>&1");
    EXPECT_EQ(description, std::to_string(width) + " " + std::to_string(tga.height) + " 8 srgba TGA");
}

TEST_P(TgaFileTest, IsUncompressedBottomUpWithAFooterAndTheExpectedAlpha) {
    const TgaCase& tga = GetParam();
    const std::vector<std::uint8_t> b = ReadBuildFile(tga.path);
    ASSERT_GT(b.size(), 18u);
    const int width = tga.width ? tga.width : Le16(b, 12);
    const std::size_t pixels = static_cast<std::size_t>(width) * tga.height;
    // 18 header bytes, 4 per pixel and a 26-byte footer: a 1024 x 1024 image has 4194348 bytes.
    // Later reads rely on this size, hence the assert.
    ASSERT_EQ(b.size(), 18 + pixels * 4 + 26);
    EXPECT_EQ(b[0], 0);      // no image ID
    EXPECT_EQ(b[1], 0);      // no colour map
    EXPECT_EQ(b[2], 2);      // uncompressed true colour
    EXPECT_EQ(Le16(b, 12), width);
    EXPECT_EQ(Le16(b, 14), tga.height);
    EXPECT_EQ(b[16], 32);
    EXPECT_EQ(b[17], 0x08);  // 8 alpha bits, bottom-left origin
    // The signature fills the last 18 bytes, including the full stop and the closing zero byte.
    EXPECT_EQ(std::memcmp(&b[b.size() - 18], "TRUEVISION-XFILE.\0", 18), 0);
    std::size_t opaque = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Pixels are stored blue, green, red, alpha, so alpha is the fourth byte.
        opaque += b[18 + i * 4 + 3] == 255;
    }
    if (tga.opaque) {
        EXPECT_EQ(opaque, pixels);
    } else {
        EXPECT_GT(opaque, 0u);
        EXPECT_LT(opaque, pixels / 2);  // glyph coverage on a transparent row
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedImages, TgaFileTest,
                         testing::Values(TgaCase{"dat/models/planet_mars_texture.tga", 1024, 1024, true},
                                         TgaCase{"dat/models/planet_pluto_texture.tga", 1024, 1024, true},
                                         TgaCase{"dat/models/spaceship-11.tga", 1056, 383, true},
                                         TgaCase{"data/font/font01.tga", 0, 32, false}),
                         [](const testing::TestParamInfo<TgaCase>& p) {
                             std::string name = p.param.path;
                             // Keeps the part between the last slash and the last dot. GoogleTest
                             // accepts letters, digits and underscores in these names, so
                             // "dat/models/spaceship-11.tga" becomes "spaceship_11".
                             name = name.substr(name.rfind('/') + 1, name.rfind('.') - name.rfind('/') - 1);
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// Luminance of a stored pixel (rows stored bottom-up).
double Luminance(const std::vector<std::uint8_t>& b, int width, int x, int storedRow) {
    const std::uint8_t* p = &b[18 + (static_cast<std::size_t>(storedRow) * width + x) * 4];
    // The small blue weight goes with p[0] because blue is stored first.
    return 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
}

TEST(PlanetTextures, AreSeamlessAcrossTheirLeftAndRightEdgesAndCalmAtThePoles) {
    for (const char* path : {"dat/models/planet_mars_texture.tga", "dat/models/planet_pluto_texture.tga"}) {
        const std::vector<std::uint8_t> b = ReadBuildFile(path);
        // Must hold before Luminance is called, which indexes the bytes unchecked.
        ASSERT_EQ(b.size(), 18u + 1024u * 1024u * 4u + 26u);
        // The step from the last column to the first must look like any step between neighbours.
        double seam = 0, inside = 0;
        for (int row = 0; row < 1024; ++row) {
            seam += std::fabs(Luminance(b, 1024, 1023, row) - Luminance(b, 1024, 0, row));
            // The two middle columns serve as the yardstick for an ordinary step between
            // neighbours, summed over the same 1024 rows as the seam.
            inside += std::fabs(Luminance(b, 1024, 511, row) - Luminance(b, 1024, 512, row));
        }
        // The added 1024 allows one level per row, so a very smooth picture does not fail on
        // rounding. With an average inside step of 2, the seam may average just under 4.2.
        EXPECT_LT(seam, inside * 1.6 + 1024) << path;
        // The rows at the poles shrink to a point on the sphere: they must be nearly uniform.
        for (int row : {0, 1023}) {
            // Starting from the opposite extremes lets the first pixel set both bounds. The row
            // passes if its darkest and brightest pixels lie less than 24 levels apart.
            double lo = 255, hi = 0;
            for (int x = 0; x < 1024; ++x) {
                lo = std::min(lo, Luminance(b, 1024, x, row));
                hi = std::max(hi, Luminance(b, 1024, x, row));
            }
            EXPECT_LT(hi - lo, 24) << path << " row " << row;
        }
    }
}

} // namespace

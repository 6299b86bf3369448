/*
 * Builds Targa images in memory, loads them through Texture from a mounted archive or from disk,
 * and judges the result by pixels read back as well as by fields. Each test places its file first,
 * calls Load, then draws with a pixel shader that samples the loaded view. The 2 x 2 image has
 * four different texels, so a swapped row or column shows up as a colour in the wrong quadrant.
 */
#include "asset_gpu_fixture.h"
#include "support/targa_builder.h"
#include "assets/texture.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using asset_test::AssetGpuTest;
using testing_support::Bgra;
using testing_support::BuildTargaFile;

// Four texels with distinct red and green; the pipeline shows red and green of the sampled texel.
const std::string kP0 = Bgra(250, 10, 0), kP1 = Bgra(10, 250, 0), kP2 = Bgra(250, 250, 0),
                  kP3 = Bgra(10, 10, 0);
// Must stay below the texels: constants in one source file are initialised in order. kP0 and kP1
// form the first stored row, kP2 and kP3 the second.
const std::string kStored2x2 = BuildTargaFile(2, 2, 32, kP0 + kP1 + kP2 + kP3);

using Rgb = std::array<std::uint8_t, 3>;
Rgb RedGreenOf(const std::string& bgra) {
    // Texels are stored blue first, so red is byte 2. The casts keep 250 from turning negative
    // where char is signed. kP0 becomes {250, 10, 255}, as the drawn blue is expected to be 255
    // whatever the texel holds.
    return {static_cast<std::uint8_t>(bgra[2]), static_cast<std::uint8_t>(bgra[1]), 255};
}

class TextureTest : public AssetGpuTest {
protected:
    // Draws the texture over the whole target; returns the colour in each quadrant, row by row.
    std::array<Rgb, 4> Quadrants(Texture& texture) {
        UseModelPipeline(asset_test::kSampleTexturePixelShader);
        m_context->PSSetShaderResources(0, 1, &texture.m_shaderView);
        Clear();
        DrawFullScreenQuad();
        const gpu::Image image = Present();
        std::array<Rgb, 4> colours{};
        // Pairs of x, y in the order of the stored texels, so results compare directly with kP0 to
        // kP3.
        const std::uint32_t at[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
        for (std::size_t i = 0; i < 4; ++i) {
            const auto pixel = Pixel(image, at[i][0], at[i][1]);
            colours[i] = {pixel[0], pixel[1], pixel[2]};
        }
        return colours;
    }
};

TEST_F(TextureTest, KeepsTheStoredRowOrderFromTheArchive) {
    MountFiles({{"dat/models/a.tga", kStored2x2}});
    Texture texture;
    ASSERT_TRUE(texture.Load(m_device, m_context, "dat/models/a.tga", true, true, false));
    EXPECT_EQ(texture.m_width, 2);
    EXPECT_EQ(texture.m_height, 2);
    EXPECT_TRUE(texture.m_pixels.empty()) << "freed once uploaded";
    ASSERT_NE(texture.m_shaderView, nullptr);
    EXPECT_EQ(Quadrants(texture),
              (std::array<Rgb, 4>{RedGreenOf(kP0), RedGreenOf(kP1), RedGreenOf(kP2), RedGreenOf(kP3)}));
}

// The font's call: from disk, always the fixed font image whatever path is given, rows reversed.
TEST_F(TextureTest, ReadsTheFontImageFromDiskWithItsRowsReversed) {
    testing_support::ScopedWorkingDirectory folder;
    std::filesystem::create_directories("data/font");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Load opens it.
    std::ofstream("data/font/font01.tga", std::ios::binary) << kStored2x2;
    Texture texture;
    ASSERT_TRUE(texture.Load(m_device, m_context, "not/this/one.tga", false, false, true));
    // The second stored row comes out on top, while the order within a row is kept.
    EXPECT_EQ(Quadrants(texture),
              (std::array<Rgb, 4>{RedGreenOf(kP2), RedGreenOf(kP3), RedGreenOf(kP0), RedGreenOf(kP1)}));

    Texture direct;
    EXPECT_TRUE(direct.Load(m_device, m_context, "data/font/font01.tga", true, false, false));
    Texture missing;
    // With these flags the path counts, and nothing exists there, so the first Load can only have
    // read the fixed font file.
    EXPECT_FALSE(missing.Load(m_device, m_context, "not/this/one.tga", true, false, false));
}

// A non-power-of-two image gets its full chain generated: even the 1 x 1 level has the image's colour.
TEST_F(TextureTest, GeneratesEveryLevelOfANonPowerOfTwoImage) {
    std::string pixels;
    for (int i = 0; i < 1056 * 383; ++i) {
        pixels += Bgra(200, 40, 0);
    }
    MountFiles({{"dat/models/ship.tga", BuildTargaFile(1056, 383, 32, pixels)}});
    Texture texture;
    ASSERT_TRUE(texture.Load(m_device, m_context, "dat/models/ship.tga", true, true, false));
    ASSERT_NE(texture.m_texture2D, nullptr);
    const gpu::TextureDesc desc = texture.m_texture2D->GetDesc();
    EXPECT_EQ(desc.width, 1056u);
    EXPECT_EQ(desc.height, 383u);
    // Halving rounds down: 1056, 528, 264, 132, 66, 33, 16, 8, 4, 2, 1. The height reaches 1
    // sooner and stays there.
    EXPECT_EQ(desc.mipLevels, 11u) << "1056 down to 1";
    EXPECT_EQ(desc.format, gpu::Format::R8G8B8A8_UNorm);
    EXPECT_EQ(texture.m_shaderView->GetDesc().mipLevels, 11u);

    UseModelPipeline(asset_test::kSmallestLevelPixelShader);
    m_context->PSSetShaderResources(0, 1, &texture.m_shaderView);
    Clear();
    DrawFullScreenQuad();
    const auto pixel = Pixel(Present(), 32, 32);
    // Averaging a uniform image keeps its colour, so only rounding needs the tolerance.
    EXPECT_NEAR(pixel[0], 200, 2);
    EXPECT_NEAR(pixel[1], 40, 2);
}

TEST_F(TextureTest, FailsWithoutAUsableImageAndReleasesSafely) {
    // The 24-bit file is complete (3 * 2 * 3 = 18 bytes), the short one lacks one of its 16.
    MountFiles({{"dat/24bit.tga", BuildTargaFile(3, 2, 24, std::string(18, 'x'))},
                {"dat/short.tga", BuildTargaFile(2, 2, 32, std::string(15, 'x'))},
                {"dat/empty.tga", BuildTargaFile(0, 4, 32, "")}});
    Texture twentyFour;
    EXPECT_FALSE(twentyFour.Load(m_device, m_context, "dat/24bit.tga", true, true, false));
    // The size is filled in even though Load fails, so only the return value tells success.
    EXPECT_EQ(twentyFour.m_width, 3);
    EXPECT_EQ(twentyFour.m_height, 2);
    EXPECT_EQ(twentyFour.m_texture2D, nullptr);

    Texture shortFile;
    EXPECT_FALSE(shortFile.Load(m_device, m_context, "dat/short.tga", true, true, false));
    Texture missing;
    EXPECT_FALSE(missing.Load(m_device, m_context, "dat/missing.tga", true, true, false));

    // The device refuses a texture without pixels; the pixels read stay until released.
    Texture empty;
    EXPECT_FALSE(empty.Load(m_device, m_context, "dat/empty.tga", true, true, false));
    EXPECT_EQ(empty.m_shaderView, nullptr);
    empty.Release();
    // A second Release in a row must be harmless.
    empty.Release();
    EXPECT_EQ(empty.m_texture2D, nullptr);
}

} // namespace

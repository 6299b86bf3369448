/*
 * Loads small generated models and textures, draws them on a GPU device and reads pixels back, so
 * that a wrong vertex, index or texture shows up as a wrong colour. MountFiles puts texts and
 * images under the paths that Model::Load is then given, and Draw binds the loaded model and
 * returns the presented image. Red and green in that image come from the texture and blue from the
 * vertex normal, so the two can be checked apart. The failing loads check what a model still holds
 * afterwards, and the last test needs no device.
 */
#include "asset_gpu_fixture.h"
#include "assets/model.h"
#include "support/model_text_builder.h"
#include "support/targa_builder.h"
#include "assets/texture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using asset_test::AssetGpuTest;
using testing_support::Bgra;
using testing_support::BuildTargaFile;
using testing_support::BuildModelText;

// Two triangles covering the left half of the target: x from -1 to 0, texture coordinates over the
// whole image, normal z 0.5 (drawn as blue).
const std::vector<ModelVertex> kLeftHalf = {
    {-1, 1, 0.5f, 0, 0, 0, 0, 0.5f}, {0, 1, 0.5f, 1, 0, 0, 0, 0.5f},  {-1, -1, 0.5f, 0, 1, 0, 0, 0.5f},
    {0, 1, 0.5f, 1, 0, 0, 0, 0.5f},  {0, -1, 0.5f, 1, 1, 0, 0, 0.5f}, {-1, -1, 0.5f, 0, 1, 0, 0, 0.5f},
};

// One texel is enough for a plain colour, since texture coordinates from 0 to 1 all land on it.
// Blue stays 0 in the file because the drawn blue shows the normal.
std::string SolidTarga(std::uint8_t red, std::uint8_t green) {
    return BuildTargaFile(1, 1, 32, Bgra(red, green, 0));
}

class ModelTest : public AssetGpuTest {
protected:
    // Binds the model, draws all its indices and returns the presented image.
    gpu::Image Draw(Model& model) {
        UseModelPipeline(asset_test::kSampleTexturePixelShader);
        Clear();
        model.Bind(m_context);
        // The texture view is put into pixel shader slot 0 here, next to Bind. m_texture is
        // dereferenced, so Draw needs a model that has already stored a texture.
        m_context->PSSetShaderResources(0, 1, &model.m_texture->m_shaderView);
        m_context->DrawIndexed(static_cast<std::uint32_t>(model.m_indexCount), 0, 0);
        return Present();
    }
};

TEST_F(ModelTest, DrawsItsVerticesWithItsTextureAfterBind) {
    // The first stored row is red and green, the second yellow and black. Each texel has its own
    // pair of red and green values, so swapped rows or columns would change the corners checked
    // below.
    const std::string twoByTwo =
        BuildTargaFile(2, 2, 32, Bgra(250, 0, 0) + Bgra(0, 250, 0) + Bgra(250, 250, 0) + Bgra(0, 0, 0));
    MountFiles({{"dat/models/half.txt", BuildModelText(kLeftHalf)}, {"dat/models/half.tga", twoByTwo}});
    Model model;
    ASSERT_TRUE(model.Load(m_device, m_context, "dat/models/half.txt", "dat/models/half.tga"));
    EXPECT_EQ(model.m_vertexCount, 6);
    EXPECT_EQ(model.m_indexCount, 6);
    EXPECT_EQ(model.m_vertices.size(), 6u) << "kept after the buffers are built";
    const gpu::Image image = Draw(model);
    // Rows in stored order: the first stored row is at texture coordinate v = 0, the top.
    const std::array<std::uint8_t, 4> topLeft = Pixel(image, 8, 8), topRight = Pixel(image, 24, 8);
    const std::array<std::uint8_t, 4> bottomLeft = Pixel(image, 8, 56), bottomRight = Pixel(image, 24, 56);
    EXPECT_EQ(topLeft[0], 250);
    EXPECT_EQ(topLeft[1], 0);
    EXPECT_EQ(topRight[0], 0);
    EXPECT_EQ(topRight[1], 250);
    EXPECT_EQ(bottomLeft[0], 250);
    EXPECT_EQ(bottomLeft[1], 250);
    EXPECT_EQ(bottomRight[0], 0);
    EXPECT_EQ(bottomRight[1], 0);
    // Half of the full value 255 is 127.5, which may be rounded to 127 or 128, hence the tolerance
    // of 1.
    EXPECT_NEAR(topLeft[2], 128, 1) << "the normal reaches the shader";
    EXPECT_EQ(Pixel(image, 48, 32), (std::array<std::uint8_t, 4>{0, 0, 0, 255}))
        << "the right half stays clear";
}

TEST_F(ModelTest, BuildsAnIdentityIndexBufferForAPlanetSizedModel) {
    std::vector<ModelVertex> planet;
    // 11520 vertices make 3840 triangles. Vertices 11517, 11518 and 11519 take entries 3, 4 and 5
    // of kLeftHalf; the zero vertices before them collapse to points and draw nothing.
    for (int i = 0; i < 11520; ++i) {
        // Every triangle is degenerate except the last one, the left half's second triangle.
        planet.push_back(i >= 11517 ? kLeftHalf[static_cast<std::size_t>(i - 11514)]
                                    : ModelVertex{0, 0, 0, 0, 0, 0, 0, 0});
    }
    MountFiles({{"dat/models/planet.txt", BuildModelText(planet)}, {"dat/models/red.tga", SolidTarga(250, 0)}});
    Model model;
    ASSERT_TRUE(model.Load(m_device, m_context, "dat/models/planet.txt", "dat/models/red.tga"));
    EXPECT_EQ(model.m_indexCount, 11520);
    EXPECT_EQ(model.m_indexCount / 3, 3840) << "triangles";
    // A vertex is eight floats, 8 x 4 = 32 bytes, which gives 368640 bytes. The index buffer has 4
    // bytes for each index, 46080 bytes.
    EXPECT_EQ(model.m_vertexBuffer->GetDesc().byteWidth, 11520u * 32);
    EXPECT_EQ(model.m_vertexBuffer->GetDesc().bindFlags, std::uint32_t{gpu::kBindVertexBuffer});
    EXPECT_EQ(model.m_indexBuffer->GetDesc().byteWidth, 11520u * 4);
    EXPECT_EQ(model.m_indexBuffer->GetDesc().bindFlags, std::uint32_t{gpu::kBindIndexBuffer});

    // Drawing only the last three indices shows the last triangle: index i holds i.
    UseModelPipeline(asset_test::kSampleTexturePixelShader);
    Clear();
    model.Bind(m_context);
    m_context->PSSetShaderResources(0, 1, &model.m_texture->m_shaderView);
    // The arguments are the count, the first index and the base vertex. With a base of 0 the
    // stored index values pick the vertices directly, so a value below 11517 would pick a zero
    // vertex and spoil the triangle.
    m_context->DrawIndexed(3, 11517, 0);
    const gpu::Image image = Present();
    EXPECT_EQ(Pixel(image, 20, 60)[0], 250) << "inside the last triangle (lower right of the left half)";
    // This pixel lies in the upper left triangle of kLeftHalf, which the planet leaves out, so it
    // keeps the clear colour.
    EXPECT_EQ(Pixel(image, 4, 4)[0], 0) << "outside it";
}

TEST_F(ModelTest, LoadsOneFileTwiceWithTwoTexturesIntoIndependentModels) {
    MountFiles({{"dat/models/new-mars.txt", BuildModelText(kLeftHalf)},
                {"dat/models/mars.tga", SolidTarga(250, 0)},
                {"dat/models/pluto.tga", SolidTarga(0, 250)}});
    Model mars, pluto;
    ASSERT_TRUE(mars.Load(m_device, m_context, "dat/models/new-mars.txt", "dat/models/mars.tga"));
    ASSERT_TRUE(pluto.Load(m_device, m_context, "dat/models/new-mars.txt", "dat/models/pluto.tga"));
    // Both models come from the same text, yet each must own its buffers: with shared ones, the
    // Release below would pull them from under pluto.
    EXPECT_NE(mars.m_vertexBuffer, pluto.m_vertexBuffer);
    EXPECT_NE(mars.m_indexBuffer, pluto.m_indexBuffer);
    EXPECT_NE(mars.m_texture, pluto.m_texture);
    mars.Release();
    // Green is checked because pluto.tga has 250 there and mars.tga has 0, so a mixed-up texture
    // fails as well.
    EXPECT_EQ(Pixel(Draw(pluto), 8, 8)[1], 250) << "releasing one leaves the other whole";
}

TEST_F(ModelTest, ReportsEachFailingStep) {
    // bad.txt promises 2147483647 vertices and holds three numbers. empty.txt is well formed, and
    // ParseModelVertices accepts a count of zero, but Load must still return false for it.
    MountFiles({{"dat/models/good.txt", BuildModelText(kLeftHalf)},
                {"dat/models/bad.txt", "Vertex Count: 2147483647\n\nData:\n\n1 2 3"},
                {"dat/models/empty.txt", "Vertex Count: 0\n\nData:\n\n"},
                {"dat/models/good.tga", SolidTarga(1, 2)}});

    Model missingFile;
    try {
        missingFile.Load(m_device, m_context, "dat/models/missing.txt", "dat/models/good.tga");
        // Without this line a Load that returns normally would skip the catch block and the test
        // would pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to open file: dat/models/missing.txt");
    }

    // A text that is not a model, and a model without vertices: no buffers, no texture.
    for (const char* path : {"dat/models/bad.txt", "dat/models/empty.txt"}) {
        // A fresh model for each path, so the null checks cannot be affected by the round before.
        // The texture file is a good one, which leaves the model text as the reason for the
        // failure.
        Model model;
        EXPECT_FALSE(model.Load(m_device, m_context, path, "dat/models/good.tga")) << path;
        EXPECT_EQ(model.m_texture, nullptr) << path;
        EXPECT_EQ(model.m_vertexBuffer, nullptr) << path;
        EXPECT_TRUE(model.m_vertices.empty()) << path;
    }

    // A texture that fails is already stored, and goes with the model's release.
    Model noTexture;
    EXPECT_FALSE(noTexture.Load(m_device, m_context, "dat/models/good.txt", "dat/models/missing.tga"));
    EXPECT_NE(noTexture.m_texture, nullptr);
    // The buffers are also still there after the false result, so a failed Load does not mean an
    // empty model.
    EXPECT_NE(noTexture.m_vertexBuffer, nullptr);
    noTexture.Release();
    EXPECT_EQ(noTexture.m_texture, nullptr);
    EXPECT_EQ(noTexture.m_indexBuffer, nullptr);
    EXPECT_EQ(noTexture.m_vertexBuffer, nullptr);
    EXPECT_TRUE(noTexture.m_vertices.empty());
}

TEST(ModelRecord, StartsEmptyWithTheDefaultPlacementAndReleasesSafely) {
    Model model;
    EXPECT_EQ(model.m_vertexBuffer, nullptr);
    EXPECT_EQ(model.m_indexBuffer, nullptr);
    EXPECT_EQ(model.m_texture, nullptr);
    EXPECT_EQ(model.m_vertexCount, 0);
    EXPECT_EQ(model.m_indexCount, 0);
    EXPECT_EQ(model.m_position.x, 0.0f);
    EXPECT_EQ(model.m_position.z, 0.0f);
    EXPECT_EQ(model.m_scale.x, 1.0f);
    EXPECT_EQ(model.m_scale.y, 1.0f);
    EXPECT_EQ(model.m_scale.z, 1.0f);
    // The first call finds nothing loaded and the second finds a model already released; neither
    // may fail.
    model.Release();
    model.Release();
    EXPECT_FALSE(model.BuildBuffers(nullptr));
}

} // namespace

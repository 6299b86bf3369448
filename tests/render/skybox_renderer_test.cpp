#include "render/skybox_renderer.h"

#include "archive/archive.h"
#include "failing_device.h"
#include "support/headless_fixture.h"
#include "render_fixture.h"
#include "support/dds_builder.h"
#include "support/replaced_text.h"
#include "zip_pack.h"

#include <array>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace render_test {
namespace {

// The colours of the test cube: face f (order +x, -x, +y, -y, +z, -z) is red 40 f + 20 with a
// marker in the top-left quarter of its image; every smaller level is magenta, so a sample taken
// from any level but the first shows.
Rgba FaceColour(int face) { return {static_cast<std::uint8_t>(40 * face + 20), 200, 100, 255}; }
Rgba MarkerColour(int face) { return {static_cast<std::uint8_t>(40 * face + 20), 40, 250, 255}; }
constexpr Rgba kSmallerLevels = {255, 0, 255, 255};
constexpr Rgba kBlack = {0, 0, 0, 255};

// The faces' texels at one level, rows top first, the marker in the top-left quarter.
std::vector<std::uint8_t> FaceTexels(int face, std::uint32_t edge, bool firstLevel) {
    std::vector<std::uint8_t> texels(std::size_t{edge} * edge * 4);
    for (std::uint32_t y = 0; y < edge; ++y) {
        for (std::uint32_t x = 0; x < edge; ++x) {
            const bool marker = x < edge / 2 && y < edge / 2;
            const Rgba colour = !firstLevel ? kSmallerLevels : marker ? MarkerColour(face) : FaceColour(face);
            std::copy(colour.begin(), colour.end(), texels.begin() + (std::size_t{y} * edge + x) * 4);
        }
    }
    return texels;
}

// Where to look to see a face straight on, with the "up" that shows its image upright and
// unmirrored (the first texel row at the top, the first column on the left).
struct FaceView {
    Float4 direction;
    Float4 up;
};
constexpr FaceView kFaceViews[6] = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}},  {{-1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 0, 0}, {0, 0, -1, 0}},
    {{0, -1, 0, 0}, {0, 0, 1, 0}}, {{0, 0, 1, 0}, {0, 1, 0, 0}},  {{0, 0, -1, 0}, {0, 1, 0, 0}},
};

class SkyboxRendererTest : public RenderTest {
protected:
    static constexpr std::uint32_t kEdge = 256; // four texels to a pixel at 90 degrees on 64 pixels
    static constexpr std::uint32_t kLevels = 9;

    void SetUp() override {
        RenderTest::SetUp();
        m_device = m_graphics.m_device;
        m_context = m_graphics.m_context;
        // 90 degrees, so that one face fills the square target.
        m_projection = PerspectiveFovLH(kPi / 2.0f, 1.0f, 0.3f, 1000.0f);
    }

    void TearDown() override {
        if (m_renderer != nullptr) {
            m_renderer->Release();
            delete m_renderer;
        }
        if (m_mounted) {
            UnmountArchive();
        }
        RenderTest::TearDown();
    }

    void CreateWithTestCube() {
        m_renderer = SkyboxRenderer::Create(m_device, m_context);
        ASSERT_NE(m_renderer, nullptr);
        std::vector<std::vector<std::uint8_t>> texels;
        std::vector<gpu::SubresourceData> data;
        for (int face = 0; face < 6; ++face) {
            for (std::uint32_t level = 0; level < kLevels; ++level) {
                const std::uint32_t edge = kEdge >> level;
                texels.push_back(FaceTexels(face, edge, level == 0));
            }
        }
        for (std::size_t i = 0; i < texels.size(); ++i) {
            const std::uint32_t edge = kEdge >> (i % kLevels);
            data.push_back({texels[i].data(), edge * 4, edge * edge * 4});
        }
        gpu::TextureDesc desc;
        desc.width = kEdge;
        desc.height = kEdge;
        desc.mipLevels = kLevels;
        desc.arraySize = 6;
        desc.format = gpu::Format::R8G8B8A8_UNorm;
        desc.bindFlags = gpu::kBindShaderResource;
        desc.miscFlags = gpu::kMiscTextureCube;
        gpu::Texture* cube = nullptr;
        ASSERT_EQ(m_device->CreateTexture(desc, data.data(), &cube), gpu::kOk);
        ASSERT_EQ(m_device->CreateShaderResourceView(cube, nullptr, &m_renderer->m_cubeView), gpu::kOk);
        cube->Release();
    }

    gpu::Image DrawSky(const Float4x4& view) {
        m_graphics.BeginScene();
        m_renderer->Draw(view, m_projection);
        return PresentAndRead();
    }

    void MountArchive(const std::vector<pack::ZipEntry>& files) {
        std::string error;
        ASSERT_TRUE(pack::BuildZip(files, m_archive, error)) << error;
        ASSERT_TRUE(MountArchiveBytes(std::as_bytes(std::span(m_archive.data(), m_archive.size()))));
        m_mounted = true;
    }

    static int CountPixels(const gpu::Image& image, const Rgba& colour) {
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                count += Pixel(image, x, y) == colour ? 1 : 0;
            }
        }
        return count;
    }

    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    SkyboxRenderer* m_renderer = nullptr;
    Float4x4 m_projection{};
    std::string m_archive;
    bool m_mounted = false;
};

// Looking along each axis shows that axis's face filling the view, upright and unmirrored, from
// its first level only; no triangle is missing from the inside of the cube.
TEST_F(SkyboxRendererTest, EachAxisShowsItsFaceUprightFromTheFirstLevel) {
    CreateWithTestCube();
    for (int face = 0; face < 6; ++face) {
        const FaceView& look = kFaceViews[face];
        const gpu::Image image = DrawSky(LookToLH({0, 0, 0, 1}, look.direction, look.up));
        const std::string name = "face " + std::to_string(face);
        EXPECT_EQ(Pixel(image, 16, 16), MarkerColour(face)) << name;
        EXPECT_EQ(Pixel(image, 48, 16), FaceColour(face)) << name;
        EXPECT_EQ(Pixel(image, 16, 48), FaceColour(face)) << name;
        EXPECT_EQ(Pixel(image, 48, 48), FaceColour(face)) << name;
        EXPECT_EQ(CountPixels(image, kBlack), 0) << name;
        EXPECT_EQ(CountPixels(image, kSmallerLevels), 0) << name;
    }
}

// The check above would pass on any image without minification: with the sampler's level limit
// lifted, the same view shows the smaller levels.
TEST_F(SkyboxRendererTest, TheViewReallyMinifiesTheCube) {
    CreateWithTestCube();
    gpu::SamplerDesc anyLevel = m_renderer->m_sampler->GetDesc();
    EXPECT_EQ(anyLevel.maxLod, 0.0f);
    anyLevel.maxLod = 1000.0f;
    gpu::SafeRelease(m_renderer->m_sampler);
    ASSERT_EQ(m_device->CreateSamplerState(anyLevel, &m_renderer->m_sampler), gpu::kOk);
    const gpu::Image image = DrawSky(LookToLH({0, 0, 0, 1}, kFaceViews[4].direction, kFaceViews[4].up));
    EXPECT_EQ(Pixel(image, 40, 40), kSmallerLevels);
}

// Only the camera's turn matters: the same direction from anywhere gives the same image, a turn
// gives another.
TEST_F(SkyboxRendererTest, MovingTheCameraLeavesTheSkyTurningItDoesNot) {
    CreateWithTestCube();
    const Float4 direction = {0.3f, 0.2f, 1.0f, 0.0f};
    const Float4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    const gpu::Image reference = DrawSky(LookToLH({0, 0, 0, 1}, direction, up));
    const Float4 eyes[] = {{5.0f, -3.0f, 200.0f, 1.0f}, {-1000.0f, 40.0f, 7.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}};
    for (const Float4& eye : eyes) {
        const gpu::Image moved = DrawSky(LookToLH(eye, direction, up));
        EXPECT_EQ(moved.pixels, reference.pixels) << "eye at " << eye.x << ", " << eye.y << ", " << eye.z;
    }
    // Turned a quarter about y, the view looks along +x (rotated +z): the centre moves from the
    // +z face to the +x face.
    const gpu::Image turned = DrawSky(RotY(kPi / 2.0f) * LookToLH({0, 0, 0, 1}, {0, 0, 1, 0}, up));
    const gpu::Image straight = DrawSky(LookToLH({0, 0, 0, 1}, {0, 0, 1, 0}, up));
    EXPECT_EQ(Pixel(straight, 40, 40), FaceColour(4));
    EXPECT_NE(Pixel(turned, 40, 40), FaceColour(4));
    EXPECT_NE(turned.pixels, straight.pixels);
}

// The corners lie sqrt(3) away, the faces 1 away: with planes that cut through the cube, or lie
// beyond it entirely, depth is clamped rather than clipped and the whole view is sky.
TEST_F(SkyboxRendererTest, NoCornerIsCutByTheNearOrFarPlane) {
    CreateWithTestCube();
    struct Case {
        const char* name;
        float nearPlane;
        float farPlane;
    };
    const Case cases[] = {
        {"the demo's planes", 0.3f, 1000.0f},
        {"near plane beyond every corner", 2.0f, 1000.0f},
        {"near plane through the cube", 1.2f, 1000.0f},
        {"far plane through the cube", 0.01f, 1.2f},
    };
    for (const Case& c : cases) {
        m_projection = PerspectiveFovLH(kPi / 2.0f, 1.0f, c.nearPlane, c.farPlane);
        // Looking at a corner: the view holds the corner and its three faces.
        const gpu::Image corner = DrawSky(LookToLH({0, 0, 0, 1}, {1, 1, 1, 0}, {0, 1, 0, 0}));
        EXPECT_EQ(CountPixels(corner, kBlack), 0) << c.name;
        EXPECT_EQ(Pixel(corner, 32, 20), FaceColour(2)) << c.name;
        // Along an edge between two faces.
        const gpu::Image edge = DrawSky(LookToLH({0, 0, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 0}));
        EXPECT_EQ(CountPixels(edge, kBlack), 0) << c.name;
    }
}

// Both faces of every triangle are drawn, whatever rasterizer state was bound before: the eye
// inside the cube sees one face of each triangle, and a mirrored projection shows the other.
TEST_F(SkyboxRendererTest, TrianglesAreDrawnWhicheverWayTheyFace) {
    CreateWithTestCube();
    Float4x4 mirrored = m_projection;
    mirrored.rows[0].x = -mirrored.rows[0].x;
    const Float4x4 projections[] = {m_projection, mirrored};
    for (const gpu::CullMode cull : {gpu::CullMode::Back, gpu::CullMode::Front}) {
        gpu::RasterizerDesc culling;
        culling.cullMode = cull;
        gpu::RasterizerState* state = nullptr;
        ASSERT_EQ(m_device->CreateRasterizerState(culling, &state), gpu::kOk);
        for (int p = 0; p < 2; ++p) {
            m_projection = projections[p];
            for (int face = 0; face < 6; ++face) {
                m_context->RSSetState(state);
                const gpu::Image image =
                    DrawSky(LookToLH({0, 0, 0, 1}, kFaceViews[face].direction, kFaceViews[face].up));
                EXPECT_EQ(CountPixels(image, kBlack), 0)
                    << "face " << face << ", cull " << static_cast<int>(cull) << (p == 1 ? ", mirrored" : "");
            }
        }
        state->Release();
    }
}

// Depth is tested but never written: what is drawn after the sky covers it even far behind the
// cube, and the sky stays behind what was drawn before it.
TEST_F(SkyboxRendererTest, GeometryDrawnAfterTheSkyAlwaysCoversIt) {
    CreateWithTestCube();
    const Float4x4 view = LookToLH({0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0});
    m_graphics.BeginScene();
    m_renderer->Draw(view, m_projection);
    // As the sky-box component does after drawing, then a far plane of colour: the default depth
    // test (less) would fail against any depth the sky had written (the faces lie at about 0.7).
    m_context->OMSetDepthStencilState(nullptr, 0);
    gpu_test::ColourQuad quad;
    quad.Create(m_device);
    quad.Draw(m_context, {0.0f, 1.0f, 0.0f, 1.0f}, 0.999f);
    const gpu::Image after = PresentAndRead();
    EXPECT_EQ(CountPixels(after, {0, 255, 0, 255}), kWidth * kHeight);

    // Something drawn before the sky, nearer than it, keeps its place.
    m_graphics.BeginScene();
    m_context->OMSetDepthStencilState(nullptr, 0);
    quad.Draw(m_context, {0.0f, 0.0f, 1.0f, 1.0f}, 0.5f);
    m_renderer->Draw(view, m_projection);
    const gpu::Image before = PresentAndRead();
    EXPECT_EQ(CountPixels(before, {0, 0, 255, 255}), kWidth * kHeight);
    quad.Release();
}

// A map that fails leaves this frame without a sky rather than with stale matrices.
TEST_F(SkyboxRendererTest, FailedMapSkipsTheDraw) {
    CreateWithTestCube();
    gpu::MappedSubresource mapped;
    ASSERT_EQ(m_context->Map(m_renderer->m_matrixBuffer, 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
    const gpu::Image image = DrawSky(Identity());
    m_context->Unmap(m_renderer->m_matrixBuffer, 0);
    EXPECT_EQ(CountPixels(image, kBlack), kWidth * kHeight);
    // The next frame draws again.
    const gpu::Image next = DrawSky(Identity());
    EXPECT_EQ(Pixel(next, 40, 40), FaceColour(4));
}

// The cube map comes from the archive's DDS file; without it the sky is black and nothing fails.
TEST_F(SkyboxRendererTest, LoadsTheCubeMapFromTheArchive) {
    testing_support::DdsFileFields fields = testing_support::LegacyRgba(8, 8, 1);
    fields.caps2 = 0x200 | 0xFE00;
    std::string file = testing_support::BuildDdsFile(fields, 0);
    for (int face = 0; face < 6; ++face) {
        const std::vector<std::uint8_t> texels = FaceTexels(face, 8, true);
        file.append(texels.begin(), texels.end());
    }
    MountArchive({{"dat/", ""}, {"dat/skybox03.dds", file}});

    m_renderer = SkyboxRenderer::Create(m_device, m_context);
    EXPECT_EQ(m_renderer->m_cubeView, nullptr);
    m_renderer->LoadCubeMap(kSkyboxCubeMapPath);
    ASSERT_NE(m_renderer->m_cubeView, nullptr);
    for (int face = 0; face < 6; ++face) {
        const gpu::Image image = DrawSky(LookToLH({0, 0, 0, 1}, kFaceViews[face].direction, kFaceViews[face].up));
        EXPECT_EQ(Pixel(image, 12, 12), MarkerColour(face)) << "face " << face;
        EXPECT_EQ(Pixel(image, 52, 52), FaceColour(face)) << "face " << face;
    }

    m_renderer->LoadCubeMap(u"dat/no-such-sky.dds");
    EXPECT_EQ(m_renderer->m_cubeView, nullptr);
    const gpu::Image dark = DrawSky(Identity());
    EXPECT_EQ(CountPixels(dark, {0, 0, 0, 0}) + CountPixels(dark, kBlack), kWidth * kHeight);
}

using test_support::WithReplaced;

// Every shader step's failure throws its own text and returns no renderer; a compile error's text
// from the compiler goes to the debug output, naming the source.
TEST_F(SkyboxRendererTest, ShaderFailuresThrowTheirStepsText) {
    struct Case {
        const char* name;
        std::string vertexText;
        std::string pixelText;
        Creation refused;
        const char* message;
        const char* debugOutput; // expected in the debug output, or null
    };
    const std::string brokenVertex =
        WithReplaced(kSkyboxVertexShaderText, "matrix viewRotationOnly", "matrix viewRotation");
    const std::string brokenPixel =
        WithReplaced(kSkyboxPixelShaderText, "SkyboxTexture.Sample(", "SkyboxTexture.Sampel(");
    const Case cases[] = {
        {"vertex compile", brokenVertex, std::string(kSkyboxPixelShaderText), Creation::Buffer,
         "Failed to compile vertex shader", "SkyboxVS("},
        {"vertex creation", std::string(kSkyboxVertexShaderText), std::string(kSkyboxPixelShaderText),
         Creation::VertexShader, "Failed to create vertex shader", nullptr},
        {"input layout", std::string(kSkyboxVertexShaderText), std::string(kSkyboxPixelShaderText),
         Creation::InputLayout, "Failed to create input layout", nullptr},
        {"pixel compile", std::string(kSkyboxVertexShaderText), brokenPixel, Creation::Buffer,
         "Failed to compile pixel shader", "SkyboxPS("},
        {"pixel creation", std::string(kSkyboxVertexShaderText), std::string(kSkyboxPixelShaderText),
         Creation::PixelShader, "Failed to create pixel shader", nullptr},
    };
    for (const Case& c : cases) {
        // Buffers are refused only past the two the renderer makes: that row refuses nothing.
        auto* device = new FailingDevice(m_device, c.refused, c.refused == Creation::Buffer ? 3 : 1);
        testing::internal::CaptureStderr();
        SkyboxRenderer* renderer = nullptr;
        std::string thrown;
        try {
            renderer = SkyboxRenderer::Create(device, m_context, c.vertexText, c.pixelText);
        } catch (const std::runtime_error& error) {
            thrown = error.what();
        }
        const std::string debugOutput = testing::internal::GetCapturedStderr();
        EXPECT_EQ(renderer, nullptr) << c.name;
        EXPECT_EQ(thrown, c.message) << c.name;
        if (c.debugOutput != nullptr) {
            EXPECT_NE(debugOutput.find(c.debugOutput), std::string::npos) << c.name << ": " << debugOutput;
            EXPECT_NE(debugOutput.find("error"), std::string::npos) << c.name << ": " << debugOutput;
        }
        // Nothing is made after the failing step.
        EXPECT_EQ(device->Calls(Creation::Sampler), 0) << c.name;
        device->Release();
    }
}

// The other creations are not checked: a refused one leaves its member empty and the renderer is
// returned all the same.
TEST_F(SkyboxRendererTest, OtherCreationFailuresLeaveTheirMemberEmpty) {
    struct Case {
        const char* name;
        Creation refused;
        int call;
        const gpu::Object* (*member)(const SkyboxRenderer&);
    };
    const Case cases[] = {
        {"vertex buffer", Creation::Buffer, 1, [](const SkyboxRenderer& r) -> const gpu::Object* { return r.m_vertexBuffer; }},
        {"matrix buffer", Creation::Buffer, 2, [](const SkyboxRenderer& r) -> const gpu::Object* { return r.m_matrixBuffer; }},
        {"sampler", Creation::Sampler, 1, [](const SkyboxRenderer& r) -> const gpu::Object* { return r.m_sampler; }},
        {"depth state", Creation::DepthStencilState, 1,
         [](const SkyboxRenderer& r) -> const gpu::Object* { return r.m_depthState; }},
        {"rasterizer state", Creation::RasterizerState, 1,
         [](const SkyboxRenderer& r) -> const gpu::Object* { return r.m_rasterizerState; }},
    };
    for (const Case& c : cases) {
        auto* device = new FailingDevice(m_device, c.refused, c.call);
        SkyboxRenderer* renderer = SkyboxRenderer::Create(device, m_context);
        ASSERT_NE(renderer, nullptr) << c.name;
        EXPECT_EQ(c.member(*renderer), nullptr) << c.name;
        const gpu::Object* made[] = {renderer->m_vertexBuffer, renderer->m_matrixBuffer, renderer->m_sampler,
                                     renderer->m_vertexShader, renderer->m_pixelShader,  renderer->m_inputLayout,
                                     renderer->m_depthState,   renderer->m_rasterizerState};
        int empty = 0;
        for (const gpu::Object* object : made) {
            empty += object == nullptr ? 1 : 0;
        }
        EXPECT_EQ(empty, 1) << c.name;
        // Drawing with the gap does not fail.
        m_graphics.BeginScene();
        renderer->Draw(Identity(), m_projection);
        PresentAndRead();
        renderer->Release();
        delete renderer;
        device->Release();
    }
}

} // namespace
} // namespace render_test

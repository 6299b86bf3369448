#include "render/light_shader.h"

#include "assets/model_text.h"
#include "content/shipped_stage.h"
#include "failing_device.h"
#include "render_fixture.h"
#include "support/replaced_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace render_test {
namespace {

// The direction towards the shipped light, and one perpendicular to it, for building normals and
// view directions at chosen angles.
const Float3 kTowardsLight = Normalize({0.5f, -0.025f, 1.0f});
const Float3 kAcrossLight = Normalize(Cross(kTowardsLight, {0.0f, 1.0f, 0.0f}));

Float3 AtAngleFromLight(float degrees, float side = 1.0f) {
    const float radians = degrees * kDegreesToRadians;
    return kTowardsLight * std::cos(radians) + kAcrossLight * (side * std::sin(radians));
}

// The texel every lighting case is drawn with (alpha included, to follow it through the formula).
constexpr std::uint8_t kTexel[4] = {200, 100, 50, 128};

// 5 units in front of an eye at the origin, the device's 45-degree projection sees +-5 tan(22.5)
// across: a square of that half-size fills a square target exactly.
const float kQuadDepth = 5.0f;
const float kQuadHalf = kQuadDepth * std::tan(kPi / 8.0f);

class LightShaderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        m_device = m_graphics.m_device;
        m_context = m_graphics.m_context;
    }

    void TearDown() override {
        m_shader.Release();
        gpu::SafeRelease(m_vertices);
        gpu::SafeRelease(m_indices);
        gpu::SafeRelease(m_texture);
        RenderTest::TearDown();
    }

    // A 4 x 4 texture all of `topLeft`, or with `quadrants` of four 2 x 2 blocks: `topLeft` and
    // the other three quadrants in distinct colours, so that a mirrored or upside-down image shows.
    void MakeTexture(const std::uint8_t (&topLeft)[4], bool quadrants = false) {
        static constexpr std::uint8_t kOthers[3][4] = {{0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
        std::uint8_t texels[4 * 4 * 4];
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int quadrant = quadrants ? (y / 2) * 2 + x / 2 : 0;
                const std::uint8_t* colour = quadrant == 0 ? topLeft : kOthers[quadrant - 1];
                std::copy(colour, colour + 4, texels + (y * 4 + x) * 4);
            }
        }
        gpu::TextureDesc desc;
        desc.width = 4;
        desc.height = 4;
        desc.format = gpu::Format::R8G8B8A8_UNorm;
        desc.bindFlags = gpu::kBindShaderResource;
        const gpu::SubresourceData data{texels, 16, 64};
        gpu::Texture* texture = nullptr;
        ASSERT_EQ(m_device->CreateTexture(desc, &data, &texture), gpu::kOk);
        gpu::SafeRelease(m_texture);
        ASSERT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &m_texture), gpu::kOk);
        texture->Release();
    }

    // A square facing the eye at depth 5, filling the target, wound clockwise as the eye sees it,
    // texture coordinates (0, 0) top left. The left and right edges carry their own normals.
    void MakeQuad(Float3 leftNormal, Float3 rightNormal) {
        const float h = kQuadHalf;
        const float z = kQuadDepth;
        const ModelVertex vertices[4] = {
            {-h, h, z, 0, 0, leftNormal.x, leftNormal.y, leftNormal.z},
            {h, h, z, 1, 0, rightNormal.x, rightNormal.y, rightNormal.z},
            {h, -h, z, 1, 1, rightNormal.x, rightNormal.y, rightNormal.z},
            {-h, -h, z, 0, 1, leftNormal.x, leftNormal.y, leftNormal.z},
        };
        const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        gpu::SafeRelease(m_vertices);
        gpu::SafeRelease(m_indices);
        gpu::BufferDesc desc;
        desc.byteWidth = sizeof vertices;
        desc.bindFlags = gpu::kBindVertexBuffer;
        const gpu::SubresourceData vertexData{vertices, 0, 0};
        ASSERT_EQ(m_device->CreateBuffer(desc, &vertexData, &m_vertices), gpu::kOk);
        desc.byteWidth = sizeof indices;
        desc.bindFlags = gpu::kBindIndexBuffer;
        const gpu::SubresourceData indexData{indices, 0, 0};
        ASSERT_EQ(m_device->CreateBuffer(desc, &indexData, &m_indices), gpu::kOk);
    }

    void BindQuad() {
        const std::uint32_t stride = sizeof(ModelVertex);
        const std::uint32_t offset = 0;
        m_context->IASetVertexBuffers(0, 1, &m_vertices, &stride, &offset);
        m_context->IASetIndexBuffer(m_indices, gpu::Format::R32_UInt, 0);
        m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    }

    // One frame: the quad drawn through the light shader with `world`, an identity view and the
    // device's projection, the eye for the highlight placed far away along `towardsEye`.
    gpu::Image DrawLit(const Light& light, Float3 towardsEye, Float4x4 world = Identity()) {
        m_graphics.BeginScene();
        BindQuad();
        Float4x4 view = Identity();
        Float4x4 projection = m_graphics.m_projectionMatrix;
        const Float3 eye = Float3{0.0f, 0.0f, kQuadDepth} + towardsEye * 1.0e4f;
        EXPECT_TRUE(m_shader.SetParameters(m_context, world, view, projection, m_texture, light.m_direction,
                                           light.m_ambientColor, light.m_diffuseColor, eye, light.m_specularColor,
                                           light.m_specularPower));
        m_shader.Draw(m_context, 6);
        return PresentAndRead();
    }

    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    LightShader m_shader;
    gpu::Buffer* m_vertices = nullptr;
    gpu::Buffer* m_indices = nullptr;
    gpu::ShaderResourceView* m_texture = nullptr;
};

void ExpectNear(const Rgba& got, const Rgba& expected, int tolerance, const std::string& what) {
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(got[c], expected[c], tolerance) << what << ", channel " << c;
    }
}

// What the shipped light makes of the texel: the ambient term alone on surfaces turned away, the
// full texel and a tight highlight on surfaces facing it.
TEST_F(LightShaderTest, ShippedLightOnTheTexel) {
    ASSERT_TRUE(m_shader.Create(m_device));
    MakeTexture(kTexel);
    struct Case {
        const char* name;
        Float3 leftNormal;
        Float3 rightNormal;
        Float3 towardsEye;
        Rgba expected;
    };
    const Float3 away = -kTowardsLight;
    const Float3 headOn = kTowardsLight;
    const Case cases[] = {
        // 0.3 x texel; the alpha is the texel's (ambient alpha 1).
        {"facing away", away, away, headOn, {60, 30, 15, 128}},
        {"facing the eye, lit from behind", {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {60, 30, 15, 128}},
        // saturate(0.3 + 1) x texel + 0.5 x 1^32, alpha 128/255 + 1 saturated.
        {"head-on, eye on the reflection", headOn, headOn, headOn, {255, 228, 178, 255}},
        // 0.5^32 x 0.5 is about 1e-10: nothing.
        {"head-on, eye 60 degrees off the reflection", headOn, headOn, AtAngleFromLight(60), {200, 100, 50, 128}},
        // cos 11.48 degrees = 0.98; 0.98^32 = 0.524: 0.262 (66.8 levels) in colour, the whole
        // 0.524 in alpha (the highlight's alpha is 1).
        {"head-on, eye 11.48 degrees off the reflection", headOn, headOn, AtAngleFromLight(11.478f),
         {255, 167, 117, 255}},
        // cos^32 of 18 degrees = 0.2007: 25.6 levels in colour, 51.2 in alpha.
        {"head-on, eye 18 degrees off the reflection", headOn, headOn, AtAngleFromLight(18.0f), {226, 126, 76, 179}},
        // Lambert 0.5: saturate(0.3 + 0.5) = 0.8 x texel; the reflection points away from the eye.
        {"light at 60 degrees", AtAngleFromLight(60), AtAngleFromLight(60), headOn, {160, 80, 40, 128}},
        // Normals 120 degrees apart interpolate to half length in the middle: the dot product
        // with the light stays 0.5 across the surface because the normal is not renormalised.
        {"interpolated normal of half length", AtAngleFromLight(60, 1.0f), AtAngleFromLight(60, -1.0f), headOn,
         {160, 80, 40, 128}},
    };
    for (const Case& c : cases) {
        MakeQuad(c.leftNormal, c.rightNormal);
        const gpu::Image image = DrawLit(StageLight(), c.towardsEye);
        for (const auto& [x, y] : {std::pair{8, 8}, std::pair{16, 16}, std::pair{30, 12}, std::pair{24, 26}}) {
            ExpectNear(Pixel(image, x, y), c.expected, 1, std::string(c.name) + " at " + std::to_string(x));
        }
    }
}

// Texture coordinates go through as they are: (0, 0) is the image's first texel at the top left.
TEST_F(LightShaderTest, TextureIsNeitherMirroredNorUpsideDown) {
    ASSERT_TRUE(m_shader.Create(m_device));
    MakeTexture({255, 0, 0, 255}, true);
    MakeQuad(kTowardsLight, kTowardsLight);
    const gpu::Image image = DrawLit(StageLight(), AtAngleFromLight(60));
    EXPECT_EQ(Pixel(image, 16, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 48, 16), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(image, 16, 48), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(image, 48, 48), (Rgba{255, 255, 0, 255}));
}

// Normals turn with the world matrix, applied on the right of the row vector: an up normal turned
// by -90 degrees about z faces a light from +x. The other order would turn it away.
TEST_F(LightShaderTest, NormalsTurnWithTheWorldMatrix) {
    ASSERT_TRUE(m_shader.Create(m_device));
    MakeTexture(kTexel);
    MakeQuad({0, 1, 0}, {0, 1, 0});
    Light light = StageLight();
    light.m_direction = {-1.0f, 0.0f, 0.0f};
    const float turn = -kPi / 2.0f;
    const Float4x4 rollZ = {{{std::cos(turn), std::sin(turn), 0, 0},
                             {-std::sin(turn), std::cos(turn), 0, 0},
                             {0, 0, 1, 0},
                             {0, 0, 0, 1}}};
    // The turned square still fills the target; the eye looks straight at it, 90 degrees off the
    // reflection.
    const gpu::Image lit = DrawLit(light, {0, 0, -1}, rollZ);
    ExpectNear(Pixel(lit, 32, 32), {200, 100, 50, 128}, 1, "turned towards the light");
    const gpu::Image unturned = DrawLit(light, {0, 0, -1});
    ExpectNear(Pixel(unturned, 32, 32), {60, 30, 15, 128}, 1, "not turned");
}

// The matrices are transposed where they lie: the same objects passed again go up untransposed.
TEST_F(LightShaderTest, SetParametersTransposesTheCallersMatricesInPlace) {
    ASSERT_TRUE(m_shader.Create(m_device));
    MakeTexture(kTexel);
    MakeQuad(-kTowardsLight, -kTowardsLight);
    // Moved right by half its width: it covers the right half of the target.
    const Float4x4 originalWorld = Translation({kQuadHalf, 0.0f, 0.0f, 1.0f});
    const Float4x4 originalProjection = m_graphics.m_projectionMatrix;
    Float4x4 world = originalWorld;
    Float4x4 view = Identity();
    Float4x4 projection = originalProjection;
    const Light light = StageLight();
    const Float3 eye{0.0f, 0.0f, 0.0f};

    auto drawOnce = [&] {
        m_graphics.BeginScene();
        BindQuad();
        EXPECT_TRUE(m_shader.SetParameters(m_context, world, view, projection, m_texture, light.m_direction,
                                           light.m_ambientColor, light.m_diffuseColor, eye, light.m_specularColor,
                                           light.m_specularPower));
        m_shader.Draw(m_context, 6);
        return PresentAndRead();
    };

    const gpu::Image first = drawOnce();
    EXPECT_EQ(Pixel(first, 16, 32), (Rgba{0, 0, 0, 255}));
    ExpectNear(Pixel(first, 48, 32), {60, 30, 15, 128}, 1, "first call");
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ((&world.rows[r].x)[c], (&originalWorld.rows[c].x)[r]);
            EXPECT_EQ((&projection.rows[r].x)[c], (&originalProjection.rows[c].x)[r]);
        }
    }

    // Untransposed, the translation lands in w and the projection's depth row in the wrong place:
    // every vertex ends behind the eye and nothing is drawn.
    const gpu::Image second = drawOnce();
    EXPECT_EQ(Pixel(second, 48, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(second, 16, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(std::memcmp(&world, &originalWorld, sizeof world), 0);
    EXPECT_EQ(std::memcmp(&projection, &originalProjection, sizeof projection), 0);
}

// A buffer that cannot be mapped ends the call with false; what was written before stays bound.
TEST_F(LightShaderTest, FailedMapReturnsFalseAndKeepsTheEarlierBindings) {
    ASSERT_TRUE(m_shader.Create(m_device));
    MakeTexture(kTexel);
    struct Case {
        const char* name;
        gpu::Buffer* LightShader::*blocked;
        bool matricesBound;
        bool cameraBound;
        bool textureBound;
    };
    const Case cases[] = {
        {"matrix buffer", &LightShader::m_matrixBuffer, false, false, false},
        {"camera buffer", &LightShader::m_cameraBuffer, true, false, false},
        {"light buffer", &LightShader::m_lightBuffer, true, true, true},
    };
    for (const Case& c : cases) {
        m_context->ClearState();
        gpu::Buffer* blocked = m_shader.*c.blocked;
        gpu::MappedSubresource mapped;
        ASSERT_EQ(m_context->Map(blocked, 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
        Float4x4 world = Translation({1.0f, 2.0f, 3.0f, 1.0f});
        Float4x4 view = Identity();
        Float4x4 projection = Identity();
        const Light light = StageLight();
        EXPECT_FALSE(m_shader.SetParameters(m_context, world, view, projection, m_texture, light.m_direction,
                                            light.m_ambientColor, light.m_diffuseColor, {0, 0, 0},
                                            light.m_specularColor, light.m_specularPower))
            << c.name;
        m_context->Unmap(blocked, 0);
        // The matrices are transposed before anything is mapped.
        EXPECT_EQ(world.rows[0].w, 1.0f) << c.name;

        gpu::Buffer* vertexBuffers[2] = {};
        m_context->VSGetConstantBuffers(0, 2, vertexBuffers);
        gpu::ShaderResourceView* view0 = nullptr;
        m_context->PSGetShaderResources(0, 1, &view0);
        gpu::Buffer* pixelBuffer = nullptr;
        m_context->PSGetConstantBuffers(0, 1, &pixelBuffer);
        EXPECT_EQ(vertexBuffers[0] == m_shader.m_matrixBuffer, c.matricesBound) << c.name;
        EXPECT_EQ(vertexBuffers[1] == m_shader.m_cameraBuffer, c.cameraBound) << c.name;
        EXPECT_EQ(view0 == m_texture, c.textureBound) << c.name;
        EXPECT_EQ(pixelBuffer, nullptr) << c.name;
        for (gpu::Object* object : {static_cast<gpu::Object*>(vertexBuffers[0]),
                                    static_cast<gpu::Object*>(vertexBuffers[1]), static_cast<gpu::Object*>(view0),
                                    static_cast<gpu::Object*>(pixelBuffer)}) {
            if (object != nullptr) {
                object->Release();
            }
        }
    }
}

using test_support::WithReplaced;

// A broken shader text reaches the caller as the exception of its step; the compiler's own text
// goes to the debug output, naming the source.
TEST_F(LightShaderTest, CompileErrorsThrowWithTheCompilersTextOnTheDebugOutput) {
    struct Case {
        const char* name;
        std::string vertexText;
        std::string pixelText;
        const char* message;
        const char* sourceName;
        bool vertexPartMade;
    };
    const Case cases[] = {
        {"vertex shader", WithReplaced(kLightVertexShaderText, "normalize(mul", "normalise(mul"),
         std::string(kLightPixelShaderText), "Failed to compile vertex shader", "LightVS(", false},
        {"vertex entry point missing",
         WithReplaced(kLightVertexShaderText, "PixelInputType LightVertexShader(", "PixelInputType Main("),
         std::string(kLightPixelShaderText), "Failed to compile vertex shader", "LightVS", false},
        {"pixel shader", std::string(kLightVertexShaderText),
         WithReplaced(kLightPixelShaderText, "saturate(color + specular)", "saturate(colour + specular)"),
         "Failed to compile pixel shader", "LightPS(", true},
    };
    for (const Case& c : cases) {
        LightShader shader;
        testing::internal::CaptureStderr();
        std::string thrown;
        try {
            shader.Create(m_device, c.vertexText, c.pixelText);
        } catch (const std::runtime_error& error) {
            thrown = error.what();
        }
        const std::string debugOutput = testing::internal::GetCapturedStderr();
        EXPECT_EQ(thrown, c.message) << c.name;
        EXPECT_NE(debugOutput.find(c.sourceName), std::string::npos) << c.name << ": " << debugOutput;
        EXPECT_NE(debugOutput.find("error"), std::string::npos) << c.name << ": " << debugOutput;
        EXPECT_EQ(shader.m_vertexShader != nullptr, c.vertexPartMade) << c.name;
        EXPECT_EQ(shader.m_inputLayout != nullptr, c.vertexPartMade) << c.name;
        EXPECT_EQ(shader.m_pixelShader, nullptr) << c.name;
        EXPECT_EQ(shader.m_sampler, nullptr) << c.name;
        shader.Release();
        EXPECT_EQ(shader.m_vertexShader, nullptr) << c.name;
    }
}

// Which refusals throw and which give false, and where creation stops; what was made is kept for
// Release.
TEST_F(LightShaderTest, CreationFailuresThrowOrReturnFalse) {
    struct Case {
        const char* name;
        Creation refused;
        int call;
        const char* thrown; // empty: false is returned, null: creation succeeds
        int madeMembers;    // members made, in the order of creation
    };
    const Case cases[] = {
        {"vertex shader", Creation::VertexShader, 1, "Failed to create vertex shader", 0},
        {"input layout", Creation::InputLayout, 1, "", 1},
        {"pixel shader", Creation::PixelShader, 1, "Failed to create pixel shader", 2},
        {"sampler", Creation::Sampler, 1, "", 3},
        {"matrix buffer", Creation::Buffer, 1, "", 4},
        {"camera buffer", Creation::Buffer, 2, "", 5},
        {"light buffer", Creation::Buffer, 3, "", 6},
        {"nothing", Creation::Buffer, 4, nullptr, 7},
    };
    for (const Case& c : cases) {
        auto* device = new FailingDevice(m_device, c.refused, c.call);
        LightShader shader;
        std::string thrown;
        bool result = false;
        try {
            result = shader.Create(device, std::string(kLightVertexShaderText),
                                   std::string(kLightPixelShaderText));
        } catch (const std::runtime_error& error) {
            thrown = error.what();
        }
        if (c.thrown == nullptr) {
            EXPECT_TRUE(result) << c.name;
        } else {
            EXPECT_FALSE(result) << c.name;
            EXPECT_EQ(thrown, c.thrown) << c.name;
        }
        // In the order of creation: the input layout comes before the pixel shader.
        const gpu::Object* members[] = {shader.m_vertexShader, shader.m_inputLayout,  shader.m_pixelShader,
                                        shader.m_sampler,      shader.m_matrixBuffer, shader.m_cameraBuffer,
                                        shader.m_lightBuffer};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(members[i] != nullptr, i < c.madeMembers) << c.name << ", member " << i;
        }
        shader.Release();
        for (const gpu::Object* member : {static_cast<gpu::Object*>(shader.m_vertexShader),
                                          static_cast<gpu::Object*>(shader.m_lightBuffer)}) {
            EXPECT_EQ(member, nullptr) << c.name;
        }
        device->Release();
    }
}

} // namespace
} // namespace render_test

/*
 * Checks how data reaches the shaders: matrices and constants through per-stage buffers, and
 * vertex data through input layouts matched by semantic. The drawing tests compile and bind
 * shaders, fill buffers, clear, draw and compare pixels from the image Present returns, with the
 * matrix test computing its expected positions on the CPU. The last test draws nothing and checks
 * that unsuitable layouts and byte code are refused.
 */
#include "support/headless_fixture.h"

#include <cmath>

namespace gpu_test {
namespace {

using ShaderBinding = HeadlessTest;

using Matrix = std::array<float, 16>; // rows of a row-vector matrix

// With row vectors the left factor acts first: v * (a * b) equals (v * a) * b. The result must
// start at zero because the products are added into it.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix result{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k) {
                result[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
            }
        }
    }
    return result;
}

// HLSL reads constant buffer matrices column by column by default, while Matrix stores rows.
// Transposing before the upload makes mul(v, M) in the shader agree with the arithmetic here.
Matrix Transposed(const Matrix& m) {
    Matrix result{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result[c * 4 + r] = m[r * 4 + c];
        }
    }
    return result;
}

// World, view and projection reach the shader as the drawing code writes them (each transposed)
// and `mul(v, M)` applies them in order: a point lands on the pixel computed here.
TEST_F(ShaderBinding, ThreeMatricesPlaceAPointWhereTheCpuDoes) {
    // The vertices supply only three floats, so the shader sets w to 1 itself; without that the
    // translation in the fourth row of each matrix would not be applied as on the CPU.
    const char* vertexShader = R"(
cbuffer MatrixBuffer : register(b0)
{
    matrix worldMatrix;
    matrix viewMatrix;
    matrix projectionMatrix;
};
struct VSInput { float4 position : POSITION; };
struct VSOutput { float4 position : SV_POSITION; };
VSOutput main(VSInput input)
{
    VSOutput output;
    input.position.w = 1.0f;
    output.position = mul(input.position, worldMatrix);
    output.position = mul(output.position, viewMatrix);
    output.position = mul(output.position, projectionMatrix);
    return output;
}
)";
    // White output lets the pixel scan below recognise the triangle by a red channel of 255.
    UsePositionPipeline({1.0f, 1.0f, 1.0f, 1.0f});
    gpu::Blob* vs = Compile(vertexShader, "main", "vs_5_0");
    ASSERT_NE(vs, nullptr);
    // Replaces only the vertex shader; the input layout and pixel shader from UsePositionPipeline
    // stay bound.
    m_context->VSSetShader(MakeVertexShader(vs));
    // None of them symmetric: a transposition anywhere moves the point.
    const Matrix world = {0.9f, 0.2f, 0.0f, 0.0f, -0.1f, 1.1f, 0.3f, 0.0f, 0.0f, -0.2f, 1.0f, 0.0f, 0.3f, -0.2f, 0.5f, 1.0f};
    const Matrix view = {1.0f, 0.1f, 0.0f, 0.0f, 0.0f, 1.0f, -0.1f, 0.0f, 0.1f, 0.0f, 1.0f, 0.0f, -0.1f, 0.2f, 2.0f, 1.0f};
    // Perspective depth for a near plane at 0.5 and a far plane at 100: (z * q - 0.5 * q) / z is 0
    // at z = 0.5 and 1 at z = 100.
    const float q = 100.0f / (100.0f - 0.5f);
    const Matrix projection = {1.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.6f, 0.0f, 0.0f, 0.0f, 0.0f, q, 1.0f, 0.0f, 0.0f, -q * 0.5f, 0.0f};
    Matrix constants[3] = {Transposed(world), Transposed(view), Transposed(projection)};
    // Three matrices of 64 bytes each, in the order the shader's cbuffer declares them.
    gpu::Buffer* buffer = MakeConstantBuffer(192);
    Write(buffer, constants, 192);
    m_context->VSSetConstantBuffers(0, 1, &buffer);

    const std::array<float, 3> points[] = {{0.2f, 0.1f, 0.3f}, {-0.4f, 0.3f, -0.2f}, {0.5f, -0.5f, 0.4f}};
    const Matrix all = Multiply(Multiply(world, view), projection);
    gpu::RasterizerDesc noCull;
    // With culling off the triangles show whichever way the matrices turn them, so only their
    // position is tested.
    noCull.cullMode = gpu::CullMode::None;
    gpu::RasterizerState* state = nullptr;
    ASSERT_EQ(m_device->CreateRasterizerState(noCull, &state), gpu::kOk);
    m_owned.push_back(state);
    m_context->RSSetState(state);
    for (const auto& p : points) {
        float clip[4] = {};
        for (int c = 0; c < 4; ++c) {
            // The row vector (p, 1) times the combined matrix; the last term is the translation
            // row weighted by w = 1.
            clip[c] = p[0] * all[0 * 4 + c] + p[1] * all[1 * 4 + c] + p[2] * all[2 * 4 + c] + all[3 * 4 + c];
        }
        // Dividing by w gives -1 to 1, which is scaled to pixels. A ratio of 0 lands on the middle
        // of the target; y is flipped because image rows run downwards.
        const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * kWidth;
        const float y = (0.5f - clip[1] / clip[3] * 0.5f) * kHeight;
        // Near the border part of the triangle could be clipped, which would pull the average of
        // its pixels away from the point.
        ASSERT_TRUE(x > 4.0f && x < kWidth - 4.0f && y > 4.0f && y < kHeight - 4.0f);
        // A small triangle centred on the point in object space; the middle of the pixels it
        // covers must be the projected point.
        const float d = 0.08f;
        Clear();
        // The offsets sum to zero on both axes (-d + 0 + d and -d + 2d - d), so p is the centroid.
        // Perspective shifts the covered area slightly, which the one pixel tolerance below
        // absorbs.
        DrawTriangles({p[0] - d, p[1] - d, p[2], p[0], p[1] + 2 * d, p[2], p[0] + d, p[1] - d, p[2]});
        const gpu::Image image = Present();
        float sumX = 0.0f;
        float sumY = 0.0f;
        int lit = 0;
        for (std::uint32_t yy = 0; yy < kHeight; ++yy) {
            for (std::uint32_t xx = 0; xx < kWidth; ++xx) {
                if (Pixel(image, xx, yy)[0] == 255) {
                    // Pixel centres lie at half coordinates, matching the continuous x and y
                    // computed above.
                    sumX += static_cast<float>(xx) + 0.5f;
                    sumY += static_cast<float>(yy) + 0.5f;
                    ++lit;
                }
            }
        }
        // Stops before the averages divide by zero when nothing was drawn.
        ASSERT_GT(lit, 0);
        EXPECT_NEAR(sumX / static_cast<float>(lit), x, 1.0f) << "point " << p[0] << ", " << p[1] << ", " << p[2];
        EXPECT_NEAR(sumY / static_cast<float>(lit), y, 1.0f) << "point " << p[0] << ", " << p[1] << ", " << p[2];
    }
}

// The vertex shader's b0 and the pixel shader's b0 are different buffers.
TEST_F(ShaderBinding, StagesHaveTheirOwnConstantBufferSlots) {
    const char* vertexShader = R"(
cbuffer Offset : register(b0) { float4 offset; };
float4 main(float3 position : POSITION) : SV_POSITION { return float4(position, 1.0) + offset; }
)";
    UsePositionPipeline({0.0f, 0.0f, 0.0f, 1.0f});
    gpu::Blob* vs = Compile(vertexShader, "main", "vs_5_0");
    ASSERT_NE(vs, nullptr);
    m_context->VSSetShader(MakeVertexShader(vs));
    // The contents differ so that mixing up the slots shows: if the pixel shader read this buffer,
    // the target would not turn green.
    const float offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    gpu::Buffer* vertexB0 = MakeConstantBuffer(16);
    gpu::Buffer* pixelB0 = MakeConstantBuffer(16);
    Write(vertexB0, offset, 16);
    Write(pixelB0, colour, 16);
    m_context->VSSetConstantBuffers(0, 1, &vertexB0);
    m_context->PSSetConstantBuffers(0, 1, &pixelB0);
    Clear();
    // Two triangles that together cover the whole target, so the middle pixel is drawn as long as
    // the offset is zero.
    DrawTriangles({-1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f, -1, -1, 0.5f});
    const gpu::Image image = Present();
    EXPECT_EQ(Pixel(image, 32, 32), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    gpu::Buffer* bound[1] = {};
    m_context->VSGetConstantBuffers(0, 1, bound);
    EXPECT_EQ(bound[0], vertexB0);
    // The getter returned a reference of its own, which has to be given back.
    gpu::SafeRelease(bound[0]);
}

// Inputs are found by semantic, not by order: the layout lists its elements in another order
// than the shader declares them, and the pixel shader declares the vertex shader's outputs in
// another order too.
TEST_F(ShaderBinding, SemanticsMatchWhateverTheOrder) {
    const char* vertexShader = R"(
struct VSInput { float4 colour : COLOR0; float3 position : POSITION; float2 extra : TEXCOORD3; };
struct VSOutput { float4 position : SV_POSITION; float2 extra : TEXCOORD3; float4 colour : COLOR0; };
VSOutput main(VSInput input)
{
    VSOutput output;
    output.position = float4(input.position, 1.0);
    output.colour = input.colour;
    output.extra = input.extra;
    return output;
}
)";
    // Red and blue come from the colour and green from the extra coordinate. With colour (1, 0, 0)
    // and extra (1, 0) the result is yellow, which needs both inputs to arrive in the right place.
    const char* pixelShader = R"(
struct PSInput { float4 position : SV_POSITION; float4 colour : COLOR0; float2 extra : TEXCOORD3; };
float4 main(PSInput input) : SV_Target { return float4(input.colour.r, input.extra.x, input.colour.b, 1.0); }
)";
    gpu::Blob* vs = Compile(vertexShader, "main", "vs_4_0");
    gpu::Blob* ps = Compile(pixelShader, "main", "ps_4_0");
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    m_context->VSSetShader(MakeVertexShader(vs));
    m_context->PSSetShader(MakePixelShader(ps));
    // The elements follow the Vertex struct: appending puts the coordinate at byte 12 and the
    // colour at byte 20, for a stride of 24. The lower case name is deliberate input too, since
    // HLSL semantics ignore case.
    const gpu::InputElementDesc elements[] = {
        {"position", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
        {"TEXCOORD", 3, gpu::Format::R32G32_Float, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
        {"COLOR", 0, gpu::Format::R8G8B8A8_UNorm, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
    };
    gpu::InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 3, vs->GetBufferPointer(), vs->GetBufferSize(), &layout), gpu::kOk);
    m_owned.push_back(layout);
    struct Vertex {
        float x, y, z;
        float u, v;
        std::uint8_t rgba[4];
    };
    const Vertex vertices[] = {{-1, -1, 0.5f, 1, 0, {255, 0, 0, 255}}, {-1, 1, 0.5f, 1, 0, {255, 0, 0, 255}},
                               {1, 1, 0.5f, 1, 0, {255, 0, 0, 255}}};
    gpu::Buffer* buffer = MakeVertexBuffer(vertices, sizeof vertices);
    const std::uint32_t stride = sizeof(Vertex);
    const std::uint32_t offset = 0;
    m_context->IASetInputLayout(layout);
    m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    Clear();
    m_context->Draw(3, 0);
    const gpu::Image image = Present();
    EXPECT_EQ(Pixel(image, 10, 20), (std::array<std::uint8_t, 4>{255, 255, 0, 255}));
}

// A layout that does not feed an input of the shader is refused; so is a layout for a pixel
// shader's code.
TEST_F(ShaderBinding, LayoutsMissingAnInputAreRefused) {
    gpu::Blob* vs = Compile(kPositionVertexShader, "main", "vs_5_0");
    gpu::Blob* ps = Compile(kColourPixelShader, "main", "ps_5_0");
    ASSERT_TRUE(vs != nullptr && ps != nullptr);
    const gpu::InputElementDesc wrong{"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                      gpu::InputClassification::PerVertex, 0};
    const gpu::InputElementDesc right{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                      gpu::InputClassification::PerVertex, 0};
    // Stays null through all three attempts, so there is nothing to release at the end.
    gpu::InputLayout* layout = nullptr;
    // Failure codes are negative, so the check asks for any failure rather than a particular code.
    // The shader reads POSITION, which a lone NORMAL element cannot feed.
    EXPECT_LT(m_device->CreateInputLayout(&wrong, 1, vs->GetBufferPointer(), vs->GetBufferSize(), &layout), 0);
    EXPECT_EQ(layout, nullptr);
    // The element is valid here, so the refusal must come from the pixel shader's byte code.
    EXPECT_LT(m_device->CreateInputLayout(&right, 1, ps->GetBufferPointer(), ps->GetBufferSize(), &layout), 0);
    const char garbage[] = "not byte code";
    EXPECT_LT(m_device->CreateInputLayout(&right, 1, garbage, sizeof garbage, &layout), 0);
    gpu::VertexShader* shader = nullptr;
    // Creating a vertex shader has to turn down the same two inputs: code compiled for another
    // stage and bytes that are no shader.
    EXPECT_LT(m_device->CreateVertexShader(ps->GetBufferPointer(), ps->GetBufferSize(), &shader), 0);
    EXPECT_LT(m_device->CreateVertexShader(garbage, sizeof garbage, &shader), 0);
    EXPECT_EQ(shader, nullptr);
}

} // namespace
} // namespace gpu_test

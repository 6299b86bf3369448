#include "headless_fixture.h"

namespace gpu_test {
namespace {

using Rasterizer = HeadlessTest;

// Triangle corners in clip space; (-1, 1) is the top-left corner of the target.
const std::vector<float> kClockwise = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
const std::vector<float> kCounterClockwise = {-0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f};

TEST_F(Rasterizer, ClearAndDrawReachTheReadBackTopRowFirst) {
    Clear({0.0f, 0.0f, 1.0f, 1.0f});
    UsePositionPipeline({1.0f, 0.0f, 0.0f, 1.0f});
    // A triangle over the top half only.
    DrawTriangles({-1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f, -1.0f, 0.0f, 0.5f, -1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.5f,
                   1.0f, 0.0f, 0.5f});
    const gpu::Image image = Present();
    EXPECT_EQ(Pixel(image, 10, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 10, 60), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(Rasterizer, WindingAndCullingFollowTheState) {
    struct Case {
        gpu::CullMode cull;
        bool frontCounterClockwise;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    const Case cases[] = {
        {gpu::CullMode::Back, false, true, false},
        {gpu::CullMode::Front, false, false, true},
        {gpu::CullMode::None, false, true, true},
        {gpu::CullMode::Back, true, false, true},
    };
    UsePositionPipeline({1.0f, 1.0f, 1.0f, 1.0f});
    for (const Case& c : cases) {
        gpu::RasterizerDesc desc;
        desc.cullMode = c.cull;
        desc.frontCounterClockwise = c.frontCounterClockwise;
        gpu::RasterizerState* state = nullptr;
        ASSERT_EQ(m_device->CreateRasterizerState(desc, &state), gpu::kOk);
        m_context->RSSetState(state);
        for (const bool clockwise : {true, false}) {
            Clear();
            DrawTriangles(clockwise ? kClockwise : kCounterClockwise);
            const gpu::Image image = Present();
            const bool drawn = Pixel(image, 36, 32)[0] == 255 || Pixel(image, 28, 32)[0] == 255;
            EXPECT_EQ(drawn, clockwise ? c.clockwiseDrawn : c.counterClockwiseDrawn)
                << "cull " << static_cast<int>(c.cull) << " ccw-front " << c.frontCounterClockwise << " clockwise "
                << clockwise;
        }
        state->Release();
    }
}

} // namespace
} // namespace gpu_test

namespace gpu_test {
namespace {

// The face of a sky cube (half-size 1 around the eye) seen through a projection whose far plane
// (0.9) lies inside the cube: with depth clipping the face is cut away, with depth clamping it is
// drawn whole, which is what the sky box relies on.
TEST_F(Rasterizer, DepthClampKeepsACubeAroundTheEyeWhole) {
    const char* vertexShader = R"(
cbuffer Matrices : register(b0) { matrix projection; };
float4 main(float3 position : POSITION) : SV_POSITION { return mul(float4(position, 1.0), projection); }
)";
    UsePositionPipeline({1.0f, 1.0f, 1.0f, 1.0f});
    gpu::Blob* vs = Compile(vertexShader, "main", "vs_5_0");
    ASSERT_NE(vs, nullptr);
    m_context->VSSetShader(MakeVertexShader(vs));
    // Row-vector perspective projection (near 0.3, far 0.9, 90 degrees), written transposed.
    const float nearZ = 0.3f;
    const float q = 0.9f / (0.9f - nearZ);
    const float transposed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, -q * nearZ, 0, 0, 1, 0};
    gpu::Buffer* matrices = MakeConstantBuffer(64);
    Write(matrices, transposed, 64);
    m_context->VSSetConstantBuffers(0, 1, &matrices);
    gpu::DepthStencilDesc noDepthTest;
    gpu::DepthStencilState* depthState = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilState(noDepthTest, &depthState), gpu::kOk);
    m_owned.push_back(depthState);
    m_context->OMSetDepthStencilState(depthState, 0);
    const std::vector<float> farFace = {-1, -1, 1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, 1, -1, -1, 1};
    for (const bool depthClip : {true, false}) {
        gpu::RasterizerDesc desc;
        desc.cullMode = gpu::CullMode::None;
        desc.depthClipEnable = depthClip;
        gpu::RasterizerState* state = nullptr;
        ASSERT_EQ(m_device->CreateRasterizerState(desc, &state), gpu::kOk);
        m_context->RSSetState(state);
        Clear();
        DrawTriangles(farFace);
        const gpu::Image image = Present();
        for (const auto& [x, y] : {std::pair{32u, 32u}, std::pair{1u, 1u}, std::pair{62u, 62u}}) {
            EXPECT_EQ(Pixel(image, x, y)[0] == 255, !depthClip) << "depth clip " << depthClip << " at " << x << "," << y;
        }
        state->Release();
    }
}

} // namespace
} // namespace gpu_test

#include "support/headless_fixture.h"

#include <cstdlib>
#include <string>

namespace gpu_test {
namespace {

using Rasterizer = HeadlessTest;

// Triangle corners in clip space; (-1, 1) is the top-left corner of the target.
const std::vector<float> kClockwise = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
// The same three corners as kClockwise with the last two swapped, so both cover the same pixels
// and only the winding can make one of them vanish.
const std::vector<float> kCounterClockwise = {-0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f};

TEST_F(Rasterizer, ClearAndDrawReachTheReadBackTopRowFirst) {
    Clear({0.0f, 0.0f, 1.0f, 1.0f});
    UsePositionPipeline({1.0f, 0.0f, 0.0f, 1.0f});
    // A triangle over the top half only.
    DrawTriangles({-1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f, -1.0f, 0.0f, 0.5f, -1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.5f,
                   1.0f, 0.0f, 0.5f});
    // The two triangles span y from 0 to 1 in clip space, so row 5 must be red and row 60 must
    // keep the blue clear colour. An image returned bottom row first would swap the two results.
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
    // Back-face culling with clockwise fronts keeps the clockwise triangle. The last row flips
    // only frontCounterClockwise, and the same cull mode must then keep the other triangle.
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
            // Cleared before each draw, otherwise a triangle left from the previous winding would
            // count as drawn.
            Clear();
            DrawTriangles(clockwise ? kClockwise : kCounterClockwise);
            const gpu::Image image = Present();
            // The slanted edge runs through the centre of the target. On a 64 x 64 target, pixel
            // (28, 32) lies at about (-0.11, -0.02), inside the triangle, and (36, 32) lies just
            // beyond the edge; a hit at either one counts as drawn.
            const bool drawn = Pixel(image, 36, 32)[0] == 255 || Pixel(image, 28, 32)[0] == 255;
            EXPECT_EQ(drawn, clockwise ? c.clockwiseDrawn : c.counterClockwiseDrawn)
                << "cull " << static_cast<int>(c.cull) << " ccw-front " << c.frontCounterClockwise << " clockwise "
                << clockwise;
        }
        // This state is not put in m_owned, so each pass releases its own. The checks after its
        // creation are EXPECTs, which do not leave the function, so this line is reached.
        state->Release();
    }
}

} // namespace
} // namespace gpu_test

namespace gpu_test {
namespace {

// A device that does without the capabilities its parameter names (DEMO_GL_WITHOUT; the OpenGL
// backend's way to take the paths of contexts that lack them, such as the browser's).
// Other backends have all they need and read no such variable.
class RasterizerWithout : public HeadlessTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SetWithout(GetParam());
        HeadlessTest::SetUp();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        SetWithout("");
    }

private:
    static void SetWithout(const char* capabilities) {
#ifdef _WIN32
        _putenv_s("DEMO_GL_WITHOUT", capabilities); // an empty value removes it
#else
        if (capabilities[0] != '\0') {
            setenv("DEMO_GL_WITHOUT", capabilities, 1);
        } else {
            unsetenv("DEMO_GL_WITHOUT");
        }
#endif
    }
};

// The face of a sky cube (half-size 1 around the eye) seen through a projection whose far plane
// (0.9) lies inside the cube: with depth clipping the face is cut away, with depth clamping it is
// drawn whole, which is what the sky box relies on; also where the context cannot clamp depth and
// the vertex shader keeps the face inside the depth range instead, and the depth it is drawn at is
// the far plane's, as a clamping rasterizer draws it.
TEST_P(RasterizerWithout, DepthClampKeepsACubeAroundTheEyeWhole) {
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
    // Clamped to the far plane: it passes a less-or-equal test against a cleared depth of 1 and
    // fails a less test.
    gpu::RasterizerDesc clamping;
    clamping.cullMode = gpu::CullMode::None;
    clamping.depthClipEnable = false;
    gpu::RasterizerState* state = nullptr;
    ASSERT_EQ(m_device->CreateRasterizerState(clamping, &state), gpu::kOk);
    m_owned.push_back(state);
    m_context->RSSetState(state);
    for (const auto& [function, drawn] : {std::pair{gpu::Comparison::LessEqual, true}, std::pair{gpu::Comparison::Less, false}}) {
        gpu::DepthStencilDesc test;
        test.depthEnable = true;
        test.depthFunc = function;
        gpu::DepthStencilState* tested = nullptr;
        ASSERT_EQ(m_device->CreateDepthStencilState(test, &tested), gpu::kOk);
        m_owned.push_back(tested);
        m_context->OMSetDepthStencilState(tested, 0);
        Clear();
        DrawTriangles(farFace);
        const gpu::Image image = Present();
        EXPECT_EQ(Pixel(image, 32, 32)[0] == 255, drawn) << "depth function " << static_cast<int>(function);
    }
}

INSTANTIATE_TEST_SUITE_P(Capabilities, RasterizerWithout, ::testing::Values("", "depth-clamp"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param[0] == '\0' ? "All" : "WithoutDepthClamp");
                         });

} // namespace
} // namespace gpu_test

namespace gpu_test {
namespace {

// A multisampled swap chain (with as many samples as the driver offers, up to 8) is resolved at
// present: a triangle's slanted edge gets intermediate coverage values.
TEST(Multisampling, BackBufferIsResolvedAtPresent) {
    gpu::Device* probe = nullptr;
    ASSERT_EQ(gpu::CreateDevice(&probe, nullptr), gpu::kOk);
    std::uint32_t samples = 0;
    for (const std::uint32_t count : {8u, 4u, 2u}) {
        std::uint32_t levels = 0;
        if (samples == 0 && gpu::Succeeded(probe->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, count, &levels)) &&
            levels > 0) {
            samples = count;
        }
    }
    probe->Release();
#ifdef __EMSCRIPTEN__
    // OpenGL ES 3.0, and so WebGL 2, offers at least 4 samples for RGBA8.
    ASSERT_GE(samples, 4u) << "WebGL 2 promises 4-sample RGBA8 targets";
#endif
    if (samples == 0) {
        GTEST_SKIP() << "the driver offers no multisampling";
    }
    gpu::SwapChainDesc desc;
    desc.width = 32;
    desc.height = 32;
    desc.sampleDesc = {samples, 0};
    gpu::SwapChain* swapChain = nullptr;
    gpu::Device* device = nullptr;
    gpu::DeviceContext* context = nullptr;
    ASSERT_EQ(gpu::CreateDeviceAndSwapChain(desc, &swapChain, &device, &context), gpu::kOk);
    gpu::Texture* backBuffer = nullptr;
    ASSERT_EQ(swapChain->GetBuffer(0, &backBuffer), gpu::kOk);
    gpu::RenderTargetView* target = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, &target), gpu::kOk);
    gpu::TextureDesc depthDesc;
    depthDesc.width = depthDesc.height = 32;
    depthDesc.format = gpu::Format::D24_UNorm_S8_UInt;
    depthDesc.sampleDesc = {samples, 0};
    depthDesc.bindFlags = gpu::kBindDepthStencil;
    gpu::Texture* depthBuffer = nullptr;
    ASSERT_EQ(device->CreateTexture(depthDesc, nullptr, &depthBuffer), gpu::kOk);
    gpu::DepthStencilViewDesc viewDesc;
    viewDesc.format = gpu::Format::D24_UNorm_S8_UInt;
    viewDesc.viewDimension = gpu::ViewDimension::Texture2DMS;
    gpu::DepthStencilView* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilView(depthBuffer, &viewDesc, &depth), gpu::kOk);
    context->OMSetRenderTargets(1, &target, depth);
    const gpu::Viewport viewport{0, 0, 32, 32, 0, 1};
    context->RSSetViewports(1, &viewport);
    const float black[4] = {0, 0, 0, 1};
    context->ClearRenderTargetView(target, black);
    context->ClearDepthStencilView(depth, gpu::kClearDepth, 1.0f, 0);

    gpu::Blob* vs = nullptr;
    gpu::Blob* ps = nullptr;
    ASSERT_EQ(gpu::CompileShader(kPositionVertexShader, "ms", "main", "vs_5_0", &vs, nullptr), gpu::kOk);
    ASSERT_EQ(gpu::CompileShader("float4 main() : SV_Target { return 1; }", "ms", "main", "ps_5_0", &ps, nullptr),
              gpu::kOk);
    gpu::VertexShader* vertexShader = nullptr;
    gpu::PixelShader* pixelShader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), &vertexShader), gpu::kOk);
    ASSERT_EQ(device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), &pixelShader), gpu::kOk);
    const gpu::InputElementDesc element{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                        gpu::InputClassification::PerVertex, 0};
    gpu::InputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(), &layout), gpu::kOk);
    const float triangle[] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, -0.7f, 0.5f};
    gpu::BufferDesc bufferDesc;
    bufferDesc.byteWidth = sizeof triangle;
    bufferDesc.bindFlags = gpu::kBindVertexBuffer;
    const gpu::SubresourceData data{triangle, 0, 0};
    gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(device->CreateBuffer(bufferDesc, &data, &buffer), gpu::kOk);
    const std::uint32_t stride = 12;
    const std::uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->IASetInputLayout(layout);
    context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    context->VSSetShader(vertexShader);
    context->PSSetShader(pixelShader);
    context->Draw(3, 0);
    ASSERT_EQ(swapChain->Present(0, 0), gpu::kOk);
    gpu::Image image;
    ASSERT_EQ(swapChain->ReadBackPresented(&image), gpu::kOk);
    int partial = 0;
    int full = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        partial += image.pixels[i] > 0 && image.pixels[i] < 255 ? 1 : 0;
        full += image.pixels[i] == 255 ? 1 : 0;
    }
    EXPECT_GT(full, 100);
    EXPECT_GT(partial, 5) << samples << " samples";
    gpu::Object* objects[] = {buffer, layout, vertexShader, pixelShader, vs, ps, depth, depthBuffer, target, backBuffer,
                              context, device, swapChain};
    for (gpu::Object* object : objects) {
        object->Release();
    }
}

} // namespace
} // namespace gpu_test

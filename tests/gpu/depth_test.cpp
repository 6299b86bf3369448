/*
 * Draws overlapping full-target quads and reads pixels back to see how the device applies depth
 * and stencil state. The first test lets two quads compete under one comparison and write mask and
 * takes the colour left as the verdict. The second builds a count in the stencil buffer from draws
 * that fail the depth test, then probes it by drawing. Each case starts with a clear, so the order
 * of the cases does not matter.
 */
#include "support/headless_fixture.h"

namespace gpu_test {
namespace {

using DepthTest = HeadlessTest;

// A clockwise full-target quad at clip depth z.
std::vector<float> QuadAt(float z) {
    return {-1, -1, z, -1, 1, z, 1, 1, z, 1, 1, z, 1, -1, z, -1, -1, z};
}

// Two quads, red then green; which colour stays shows how the depth state judged the second.
TEST_F(DepthTest, ComparisonAndWritesFollowTheState) {
    struct Case {
        const char* name;
        gpu::Comparison func;
        gpu::DepthWriteMask write;
        float firstZ;
        float secondZ;
        bool secondWins;
    };
    // In the last case the first quad leaves no depth, so the second at 0.6 is compared with the
    // cleared depth and wins; the same depths lose in the third case, where 0.5 was written.
    const Case cases[] = {
        {"less, equal depth", gpu::Comparison::Less, gpu::DepthWriteMask::All, 0.5f, 0.5f, false},
        {"less, nearer", gpu::Comparison::Less, gpu::DepthWriteMask::All, 0.5f, 0.4f, true},
        {"less, farther", gpu::Comparison::Less, gpu::DepthWriteMask::All, 0.5f, 0.6f, false},
        {"less-equal, equal depth", gpu::Comparison::LessEqual, gpu::DepthWriteMask::All, 0.5f, 0.5f, true},
        {"less-equal, farther", gpu::Comparison::LessEqual, gpu::DepthWriteMask::All, 0.5f, 0.6f, false},
        {"writes off, farther", gpu::Comparison::Less, gpu::DepthWriteMask::Zero, 0.5f, 0.6f, true},
    };
    const char* colourShader = R"(
cbuffer Colour : register(b1) { float4 colour; };
float4 main(float4 position : SV_POSITION) : SV_Target { return colour; }
)";
    UsePositionPipeline({1.0f, 0.0f, 0.0f, 1.0f});
    gpu::Blob* ps = Compile(colourShader, "main", "ps_5_0");
    ASSERT_NE(ps, nullptr);
    gpu::PixelShader* pixelShader = MakePixelShader(ps);
    gpu::Buffer* red = MakeConstantBuffer(16);
    gpu::Buffer* green = MakeConstantBuffer(16);
    const float redColour[4] = {1, 0, 0, 1};
    const float greenColour[4] = {0, 1, 0, 1};
    Write(red, redColour, 16);
    Write(green, greenColour, 16);
    m_context->PSSetShader(pixelShader);
    for (const Case& c : cases) {
        gpu::DepthStencilDesc desc;
        desc.depthEnable = true;
        desc.depthFunc = c.func;
        // The first quad must leave its depth for the second to be judged against, so this state
        // writes whatever the case says.
        desc.depthWriteMask = gpu::DepthWriteMask::All;
        gpu::DepthStencilState* writing = nullptr;
        ASSERT_EQ(m_device->CreateDepthStencilState(desc, &writing), gpu::kOk);
        desc.depthWriteMask = c.write;
        gpu::DepthStencilState* tested = nullptr;
        ASSERT_EQ(m_device->CreateDepthStencilState(desc, &tested), gpu::kOk);
        Clear();
        // With writes off, the first quad is drawn under the tested state as well, so that it
        // leaves no depth behind.
        m_context->OMSetDepthStencilState(c.write == gpu::DepthWriteMask::Zero ? tested : writing, 0);
        m_context->PSSetConstantBuffers(1, 1, &red);
        DrawTriangles(QuadAt(c.firstZ));
        m_context->OMSetDepthStencilState(tested, 0);
        m_context->PSSetConstantBuffers(1, 1, &green);
        DrawTriangles(QuadAt(c.secondZ));
        const gpu::Image image = Present();
        // Red has 0 in the green channel, so 255 there means the second quad was kept; comparing
        // with the flag checks losses as well as wins.
        EXPECT_EQ(Pixel(image, 20, 40)[1] == 255, c.secondWins) << c.name;
        writing->Release();
        tested->Release();
    }
}

// The stencil operations: depth-fail increments on front faces and decrements on back faces;
// the count is then read by drawing with an equal test against a reference.
TEST_F(DepthTest, StencilOperationsCountDepthFailures) {
    gpu::DepthStencilDesc counting;
    counting.depthEnable = true;
    counting.depthWriteMask = gpu::DepthWriteMask::All;
    counting.depthFunc = gpu::Comparison::Less;
    counting.stencilEnable = true;
    counting.stencilReadMask = 0xFF;
    counting.stencilWriteMask = 0xFF;
    // The stencil test always passes, so the depth test alone decides whether the value changes.
    counting.frontFace = {gpu::StencilOp::Keep, gpu::StencilOp::Increment, gpu::StencilOp::Keep, gpu::Comparison::Always};
    counting.backFace = {gpu::StencilOp::Keep, gpu::StencilOp::Decrement, gpu::StencilOp::Keep, gpu::Comparison::Always};
    gpu::DepthStencilState* countingState = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilState(counting, &countingState), gpu::kOk);
    m_owned.push_back(countingState);
    gpu::RasterizerDesc bothFaces;
    // With culling on, one of the two windings would be dropped and its operation never run.
    bothFaces.cullMode = gpu::CullMode::None;
    gpu::RasterizerState* noCull = nullptr;
    ASSERT_EQ(m_device->CreateRasterizerState(bothFaces, &noCull), gpu::kOk);
    m_owned.push_back(noCull);
    m_context->RSSetState(noCull);
    UsePositionPipeline({0.0f, 1.0f, 0.0f, 1.0f});

    struct Case {
        int frontFailures;
        int backFailures;
        std::uint8_t expected;
    };
    // The count starts at 0 and wraps in eight bits: two front and one back give 2 - 1 = 1, one
    // back alone gives 0 - 1 = 255.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {2, 1, 1}, {0, 1, 255}};
    const std::vector<float> front = QuadAt(0.8f);
    std::vector<float> back = front;
    // Swapping the second and third corners of each triangle reverses its winding; z is the same
    // at every corner and can stay.
    std::swap(back[3], back[6]);
    std::swap(back[4], back[7]);
    std::swap(back[12], back[15]);
    std::swap(back[13], back[16]);
    for (const Case& c : cases) {
        Clear({0, 0, 0, 1});
        m_context->OMSetDepthStencilState(countingState, 1);
        // This nearer quad must come first: it writes depth 0.2, so that the quads at 0.8 fail the
        // Less test and are counted.
        DrawTriangles(QuadAt(0.2f));
        for (int i = 0; i < c.frontFailures; ++i) {
            DrawTriangles(front);
        }
        for (int i = 0; i < c.backFailures; ++i) {
            DrawTriangles(back);
        }
        // The value one above must be rejected, or a stencil test that let everything through
        // would go unnoticed. For 255 the cast wraps it to 0.
        for (const int reference : {int(c.expected), int(std::uint8_t(c.expected + 1))}) {
            gpu::DepthStencilDesc probe;
            probe.stencilEnable = true;
            probe.stencilReadMask = 0xFF;
            // Every operation keeps the value, so the first probe leaves the count intact for the
            // second.
            probe.frontFace = {gpu::StencilOp::Keep, gpu::StencilOp::Keep, gpu::StencilOp::Keep, gpu::Comparison::Equal};
            probe.backFace = probe.frontFace;
            gpu::DepthStencilState* probeState = nullptr;
            ASSERT_EQ(m_device->CreateDepthStencilState(probe, &probeState), gpu::kOk);
            // Clears the colour alone: the stencil count must survive, but green from the first
            // probe must not.
            m_context->ClearRenderTargetView(m_target, std::array<float, 4>{0, 0, 0, 1}.data());
            m_context->OMSetDepthStencilState(probeState, static_cast<std::uint32_t>(reference));
            DrawTriangles(QuadAt(0.1f));
            const gpu::Image image = Present();
            EXPECT_EQ(Pixel(image, 30, 30)[1] == 255, reference == c.expected)
                << c.frontFailures << " front and " << c.backFailures << " back failures, reference " << reference;
            probeState->Release();
        }
    }
}

} // namespace
} // namespace gpu_test

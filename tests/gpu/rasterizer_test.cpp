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

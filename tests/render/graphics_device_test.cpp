/*
 * Checks the graphics device first through its settings and then through its pictures. The
 * settings tests make devices of their own and compare the swap chain, matrices, sample counts and
 * present calls with what was asked for. The fixture tests use the m_graphics they inherit: they
 * draw, present and compare pixels read back, or inspect the descriptions of its state objects.
 * EndScene also sets off the music clock through a latch that outlasts a single frame, so the test
 * of that clock resets the latch before it presents.
 */
#include "render_fixture.h"

#include "content/shipped_stage.h"

#include <cmath>

namespace render_test {
namespace {

// The device's own settings cases: vertical sync and full screen choose the swap chain's refresh
// rate and window mode.
TEST(GraphicsDeviceSettings, SwapChainFollowsTheSettings) {
    struct Case {
        bool vsync;
        bool fullscreen;
        gpu::Rational expectedRefresh;
        bool expectedWindowed;
    };
    // The settings hold 60/1 in each case, but without vertical sync the swap chain is expected to
    // get 0/1, in a window and in full screen alike.
    const Case cases[] = {
        {true, false, {60, 1}, true},
        {false, false, {0, 1}, true},
        {false, true, {0, 1}, false},
    };
    const test_support::ScopedSettings settings;
    for (const Case& c : cases) {
        Settings().vsync = c.vsync;
        Settings().fullscreen = c.fullscreen;
        Settings().refreshNumerator = 60;
        Settings().refreshDenominator = 1;
        GraphicsDevice graphics;
        ASSERT_TRUE(graphics.Initialise(1280, 720, nullptr, kScreenDepth, kScreenNear, nullptr));
        const gpu::SwapChainDesc desc = graphics.m_swapChain->GetDesc();
        EXPECT_EQ(graphics.m_vsync, c.vsync);
        EXPECT_EQ(desc.refreshRate.numerator, c.expectedRefresh.numerator);
        EXPECT_EQ(desc.refreshRate.denominator, c.expectedRefresh.denominator);
        EXPECT_EQ(desc.windowed, c.expectedWindowed);
        EXPECT_EQ(desc.format, gpu::Format::R8G8B8A8_UNorm);
        graphics.Release();
        EXPECT_EQ(graphics.m_swapChain, nullptr);
        EXPECT_EQ(graphics.m_device, nullptr);
    }
}

TEST(GraphicsDeviceSettings, MatricesAndAspectFollowTheSize) {
    GraphicsDevice graphics;
    ASSERT_TRUE(graphics.Initialise(1280, 720, nullptr, kScreenDepth, kScreenNear, nullptr));
    EXPECT_FLOAT_EQ(graphics.m_aspectRatio, 1280.0f / 720.0f);
    // The visible range is 2 units wide and high, so one pixel covers 2 / 1280 = 0.0015625 across
    // and 2 / 720, about 0.00278, down.
    EXPECT_FLOAT_EQ(graphics.m_orthoMatrix.rows[0].x, 2.0f / 1280.0f);
    EXPECT_FLOAT_EQ(graphics.m_orthoMatrix.rows[1].y, 2.0f / 720.0f);
    EXPECT_FLOAT_EQ(graphics.m_orthoMatrix.rows[3].z, -0.3f / (1000.0f - 0.3f));
    // The cotangent of pi / 8, half of a 45 degree vertical field of view, is about 2.414. Divided
    // by the aspect ratio of about 1.778 it gives a horizontal scale of about 1.358.
    const float yScale = std::cos(kPi / 8.0f) / std::sin(kPi / 8.0f);
    EXPECT_FLOAT_EQ(graphics.m_projectionMatrix.rows[1].y, yScale);
    EXPECT_FLOAT_EQ(graphics.m_projectionMatrix.rows[0].x, yScale / (1280.0f / 720.0f));
    // This 1 carries the view-space z into w, so the perspective divide is by the distance in
    // front of the camera.
    EXPECT_FLOAT_EQ(graphics.m_projectionMatrix.rows[2].w, 1.0f);
    EXPECT_FLOAT_EQ(graphics.m_projectionMatrix.rows[3].z, -1000.0f / (1000.0f - 0.3f) * 0.3f);
    EXPECT_FLOAT_EQ(graphics.m_worldMatrix.rows[2].z, 1.0f);
    EXPECT_FLOAT_EQ(graphics.m_worldMatrix.rows[3].x, 0.0f);
    EXPECT_FLOAT_EQ(graphics.m_viewport.width, 1280.0f);
    EXPECT_FLOAT_EQ(graphics.m_viewport.maxDepth, 1.0f);
    graphics.Release();
    // Releasing twice, or a device never initialised, is safe.
    graphics.Release();
    GraphicsDevice never;
    never.Release();
}

// Eight samples where the driver offers them for the back-buffer format, one otherwise; the
// back buffer, the depth buffer and its view agree.
TEST(GraphicsDeviceSettings, SampleCountFollowsWhatTheDriverReports) {
    // A second device asks the driver, so the expected values do not come from the object being
    // tested.
    gpu::Device* probe = nullptr;
    ASSERT_EQ(gpu::CreateDevice(&probe, nullptr), gpu::kOk);
    std::uint32_t levels = 0;
    ASSERT_EQ(probe->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, 8, &levels), gpu::kOk);
    probe->Release();
    GraphicsDevice graphics;
    ASSERT_TRUE(graphics.Initialise(64, 64, nullptr, kScreenDepth, kScreenNear, nullptr));
    // Zero quality levels mean that eight samples are not offered for this format. With 4 levels,
    // for example, the expectation is a count of 8 and a quality of 3.
    const std::uint32_t expected = levels > 0 ? 8 : 1;
    // The highest quality the driver offers for eight samples (levels - 1), or 0 with one sample.
    const std::uint32_t expectedQuality = levels > 0 ? levels - 1 : 0;
    for (const gpu::SampleDesc samples :
         {graphics.m_swapChain->GetDesc().sampleDesc, graphics.m_depthStencilBuffer->GetDesc().sampleDesc}) {
        EXPECT_EQ(samples.count, expected);
        EXPECT_EQ(samples.quality, expectedQuality);
    }
    graphics.Release();
}

// Stands in for the device's swap chain to see what EndScene asks of it.
class RecordingSwapChain final : public gpu::SwapChain {
public:
    gpu::Result GetBuffer(std::uint32_t, gpu::Texture**) override { return gpu::kFail; }
    gpu::Result Present(std::uint32_t syncInterval, std::uint32_t flags) override {
        intervals.push_back(syncInterval);
        presentFlags.push_back(flags);
        return gpu::kOk;
    }
    gpu::Result SetFullscreenState(bool) override { return gpu::kOk; }
    gpu::SwapChainDesc GetDesc() const override { return {}; }
    gpu::Result KeepPresentedImages() override { return gpu::kFail; }
    gpu::Result ReadBackPresented(gpu::Image*) override { return gpu::kFail; }

    std::vector<std::uint32_t> intervals;
    std::vector<std::uint32_t> presentFlags;
};

// Vertical sync presents on the next vertical blank (interval 1); without it at once (interval 0).
TEST(GraphicsDeviceSettings, VerticalSyncChoosesThePresentInterval) {
    for (const bool vsync : {true, false}) {
        SCOPED_TRACE(vsync);
        GraphicsDevice graphics;
        // Initialise is not called: EndScene has to work with just the two members set here.
        graphics.m_vsync = vsync;
        auto* recording = new RecordingSwapChain();
        graphics.m_swapChain = recording;
        graphics.EndScene();
        graphics.EndScene();
        // Two calls of EndScene leave two entries: {1, 1} with vertical sync and {0, 0} without.
        EXPECT_EQ(recording->intervals, (std::vector<std::uint32_t>(2, vsync ? 1u : 0u)));
        EXPECT_EQ(recording->presentFlags, (std::vector<std::uint32_t>(2, 0u)));
        // Taken back before the release, so the device does not keep a pointer to a swap chain the
        // test has given up.
        graphics.m_swapChain = nullptr;
        recording->Release();
    }
}

using GraphicsDeviceTest = RenderTest;

TEST_F(GraphicsDeviceTest, FirstSuccessfulPresentStartsTheMusicClockOnce) {
    // An earlier present may have set the latch already; resetting it makes the next EndScene
    // count as the first.
    ResetFirstPresentLatch();
    EXPECT_FALSE(m_application.m_avSync.m_started);
    m_graphics.BeginScene();
    m_graphics.EndScene();
    EXPECT_TRUE(FirstPresentDone());
    EXPECT_TRUE(m_application.m_avSync.m_started);
    EXPECT_EQ(m_application.m_avSync.m_demoTime, 0.0);
    // Later presents leave the clock alone.
    m_application.m_avSync.m_started = false;
    // Starting the clock again would set m_started and put the time back to 0, so a stopped clock
    // at 12.5 shows either change.
    m_application.m_avSync.m_demoTime = 12.5;
    m_graphics.EndScene();
    EXPECT_FALSE(m_application.m_avSync.m_started);
    EXPECT_EQ(m_application.m_avSync.m_demoTime, 12.5);
}

TEST_F(GraphicsDeviceTest, BeginSceneClearsToOpaqueBlackAndDepthToOne) {
    // Fills the frame with white first, so the black pixel read below shows that BeginScene
    // cleared it.
    DrawColour({1.0f, 1.0f, 1.0f, 1.0f});
    m_graphics.BeginScene();
    // After the clear, a quad at depth 0.5 passes the bound depth test (less) again.
    gpu::Image image = PresentAndRead();
    EXPECT_EQ(Pixel(image, 10, 10), (Rgba{0, 0, 0, 255}));
    m_graphics.BeginScene();
    DrawColour({0.0f, 1.0f, 0.0f, 1.0f});
    image = PresentAndRead();
    EXPECT_EQ(Pixel(image, 10, 10), (Rgba{0, 255, 0, 255}));
    // Without a clear in between the same depth no longer passes.
    DrawColour({1.0f, 0.0f, 0.0f, 1.0f});
    // The red quad's depth of 0.5 is not less than the 0.5 the green one stored, so it is rejected
    // and the pixel stays green. Presenting in between does not reset the depth.
    image = PresentAndRead();
    EXPECT_EQ(Pixel(image, 10, 10), (Rgba{0, 255, 0, 255}));
}

TEST_F(GraphicsDeviceTest, StatesAreDescribedAsTheDrawingCodeExpects) {
    const gpu::DepthStencilDesc depth = m_graphics.m_depthStencilState->GetDesc();
    EXPECT_TRUE(depth.depthEnable);
    EXPECT_EQ(depth.depthFunc, gpu::Comparison::Less);
    EXPECT_TRUE(depth.stencilEnable);
    EXPECT_EQ(depth.frontFace.stencilDepthFailOp, gpu::StencilOp::Increment);
    EXPECT_EQ(depth.backFace.stencilDepthFailOp, gpu::StencilOp::Decrement);
    // With Always the stencil test itself rejects nothing; the counter moves when the depth test
    // fails, up for front faces and down for back faces.
    EXPECT_EQ(depth.frontFace.stencilFunc, gpu::Comparison::Always);
    const gpu::RasterizerDesc raster = m_graphics.m_rasterizerState->GetDesc();
    EXPECT_EQ(raster.cullMode, gpu::CullMode::Back);
    EXPECT_FALSE(raster.frontCounterClockwise);
    EXPECT_TRUE(raster.depthClipEnable);
    EXPECT_TRUE(m_graphics.m_alphaEnabledBlendState->GetDesc().renderTarget[0].blendEnable);
    EXPECT_FALSE(m_graphics.m_alphaDisabledBlendState->GetDesc().renderTarget[0].blendEnable);
    // The application creates the no-depth-write state from the shared description.
    const gpu::DepthStencilDesc noWrite = NoDepthWriteDesc();
    EXPECT_EQ(noWrite.depthWriteMask, gpu::DepthWriteMask::Zero);
    EXPECT_FALSE(noWrite.stencilEnable);
    EXPECT_EQ(m_graphics.m_device->CreateDepthStencilState(noWrite, &m_graphics.m_noDepthWriteState), gpu::kOk);
}

// The device's two blend states over a white frame: one adds the source to what the source's
// alpha leaves of the frame (premultiplied), the other replaces it.
TEST_F(GraphicsDeviceTest, BlendStatesCombineWithTheFrameAsDescribed) {
    struct Case {
        bool enabled;
        std::array<float, 4> source;
        Rgba expected;
    };
    // Blending gives source + (1 - source alpha) * frame for the colours: over white, red is 0.5 +
    // 0.5 = 1, or 255, and green is 0 + 0.5, or 128. The expected alpha of 128 is the source's 0.5
    // alone, without a share of the frame's 1.
    const Case cases[] = {
        {true, {0.5f, 0.0f, 0.0f, 0.5f}, {255, 128, 128, 128}},
        {true, {0.0f, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 255}},
        {false, {0.5f, 0.0f, 0.0f, 0.5f}, {128, 0, 0, 128}},
    };
    for (const Case& c : cases) {
        m_graphics.BeginScene();
        // A null state means the default without blending, so the white quad is not mixed with the
        // state the previous case left bound.
        m_graphics.m_context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
        DrawColour({1.0f, 1.0f, 1.0f, 1.0f});
        // The white quad stored its depth. Without setting it back to 1, the second quad at the
        // same depth would fail the less test and the frame would stay white.
        m_graphics.m_context->ClearDepthStencilView(m_graphics.m_depthStencilView, gpu::kClearDepth, 1.0f, 0);
        const float factor[4] = {0, 0, 0, 0};
        m_graphics.m_context->OMSetBlendState(
            c.enabled ? m_graphics.m_alphaEnabledBlendState : m_graphics.m_alphaDisabledBlendState, factor, 0xFFFFFFFFu);
        DrawColour(c.source);
        const gpu::Image image = PresentAndRead();
        const Rgba got = Pixel(image, 20, 20);
        for (int i = 0; i < 4; ++i) {
            // One step of tolerance, because 0.5 * 255 = 127.5 may be stored as 127 or 128.
            EXPECT_NEAR(got[i], c.expected[i], 1) << "blending " << c.enabled << " channel " << i;
        }
    }
}

} // namespace
} // namespace render_test

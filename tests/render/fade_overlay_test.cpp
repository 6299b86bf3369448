/*
 * Checks the fade overlay in two parts: the arithmetic of its alpha, and what it does to rendered
 * pixels. The schedule tests set the members directly and call Update, so they need no device. The
 * drawing tests build the overlay on the fixture's device, draw a white frame, put the overlay
 * over it and read the presented image back. In those tests Create comes before Draw, and Release
 * ends the overlay's use.
 */
#include "render/fade_overlay.h"

#include "render_fixture.h"

namespace render_test {
namespace {

TEST(FadeOverlaySchedule, StepsMoveTowardsTheTargetAndEndOnIt) {
    struct Case {
        const char* name;
        float alpha;
        float target;
        float speed;
        int steps;
        float step;
        float expectedAlpha;
        bool expectedActive;
        // A tolerance of zero demands the exact value, which holds for the cases that land on the
        // target or do not move. The cases still under way add up rounding errors over hundreds of
        // steps and get a small margin.
        float tolerance;
    };
    const Case cases[] = {
        {"already at the target", 0.4f, 0.4f, 1.0f, 1, 0.5f, 0.4f, false, 0.0f},
        {"a step past the target ends on it", 0.9f, 1.0f, 1.0f, 1, 0.5f, 1.0f, false, 0.0f},
        {"a step past zero ends on it", 0.1f, 0.0f, 1.0f, 1, 0.5f, 0.0f, false, 0.0f},
        {"fade-in after 359 frames", 1.0f, 0.0f, 0.1667f, 359, 1.0f / 60.0f, 0.0026f, true, 0.0002f},
        {"fade-in after 360 frames", 1.0f, 0.0f, 0.1667f, 360, 1.0f / 60.0f, 0.0f, false, 0.0f},
        {"fade-out half way", 0.0f, 1.0f, 0.1667f, 180, 1.0f / 60.0f, 0.5001f, true, 0.0003f},
        {"a zero step leaves a fade running", 0.5f, 0.0f, 0.1667f, 3, 0.0f, 0.5f, true, 0.0f},
    };
    for (const Case& c : cases) {
        FadeOverlay overlay;
        overlay.m_alpha = c.alpha;
        overlay.m_targetAlpha = c.target;
        overlay.m_fadeSpeed = c.speed;
        overlay.m_active = true;
        // Each step moves alpha by speed times step: 0.1667 / 60 is about 0.00278, so 359 steps
        // leave 1 - 0.9974 = 0.0026, and the 360th would pass zero and ends on it. The loop stops
        // once Update clears m_active.
        for (int i = 0; i < c.steps && overlay.m_active; ++i) {
            overlay.Update(c.step);
        }
        EXPECT_NEAR(overlay.m_alpha, c.expectedAlpha, c.tolerance) << c.name;
        EXPECT_EQ(overlay.m_active, c.expectedActive) << c.name;
    }
}

TEST(FadeOverlaySchedule, StartsEmptyAndInactive) {
    FadeOverlay overlay;
    EXPECT_EQ(overlay.m_alpha, 0.0f);
    EXPECT_EQ(overlay.m_fadeSpeed, 1.0f);
    EXPECT_FALSE(overlay.m_active);
    EXPECT_EQ(overlay.m_vertexBuffer, nullptr);
    EXPECT_FALSE(overlay.Create(nullptr));
    overlay.Release();
}

using FadeOverlayDraw = RenderTest;

// The overlay over a white frame: source-alpha blending of black.
TEST_F(FadeOverlayDraw, OpacityDarkensTheFrame) {
    FadeOverlay overlay;
    ASSERT_TRUE(overlay.Create(m_graphics.m_device));
    struct Case {
        float alpha;
        std::uint8_t expected;
    };
    // Black at opacity alpha leaves 255 x (1 - alpha) of the white: 0.25 gives 191.25, and 0.5
    // gives 127.5, which may round either way, hence the margin of 1.
    for (const Case c : {Case{0.5f, 128}, Case{1.0f, 0}, Case{0.25f, 191}, Case{0.0f, 255}}) {
        m_graphics.BeginScene();
        DrawColour({1.0f, 1.0f, 1.0f, 1.0f});
        overlay.m_alpha = c.alpha;
        overlay.Draw(m_graphics.m_context);
        const gpu::Image image = PresentAndRead();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 32}, std::pair{63, 63}}) {
            const Rgba got = Pixel(image, x, y);
            EXPECT_NEAR(got[0], c.expected, 1) << "alpha " << c.alpha;
            EXPECT_EQ(got[0], got[1]);
            EXPECT_EQ(got[1], got[2]);
        }
    }
    // The default blend state is back in force afterwards: a half-transparent colour replaces
    // the frame.
    m_graphics.BeginScene();
    overlay.m_alpha = 0.5f;
    overlay.Draw(m_graphics.m_context);
    // The depth goes back to 1 so that the next quad passes the depth test whatever the overlay
    // left there. Blended by its alpha over the black frame, the white would read about 128
    // instead of 255.
    m_graphics.m_context->ClearDepthStencilView(m_graphics.m_depthStencilView, gpu::kClearDepth, 1.0f, 0);
    DrawColour({1.0f, 1.0f, 1.0f, 0.5f});
    const gpu::Image image = PresentAndRead();
    EXPECT_EQ(Pixel(image, 10, 10)[0], 255);
    overlay.Release();
    EXPECT_EQ(overlay.m_pixelShader, nullptr);
}

// An overlay whose creation stopped part way draws nothing.
TEST_F(FadeOverlayDraw, PartlyCreatedOverlayDrawsNothing) {
    FadeOverlay overlay;
    ASSERT_TRUE(overlay.Create(m_graphics.m_device));
    gpu::SafeRelease(overlay.m_pixelShader);
    m_graphics.BeginScene();
    DrawColour({1.0f, 1.0f, 1.0f, 1.0f});
    // Full opacity would turn the frame black, so a pixel that is still white proves that nothing
    // was drawn.
    overlay.m_alpha = 1.0f;
    overlay.Draw(m_graphics.m_context);
    const gpu::Image image = PresentAndRead();
    EXPECT_EQ(Pixel(image, 10, 10), (Rgba{255, 255, 255, 255}));
    overlay.Release();
}

// A constant buffer that cannot be mapped (here: already mapped, which the layer refuses) leaves
// the frame as it was, and the next frame draws again.
TEST_F(FadeOverlayDraw, FailedMapDrawsNothing) {
    FadeOverlay overlay;
    ASSERT_TRUE(overlay.Create(m_graphics.m_device));
    overlay.m_alpha = 1.0f;
    gpu::MappedSubresource mapped;
    // The mapping is held across the whole first frame, so the Map inside Draw is refused. It has
    // to be undone before the second frame, which needs the buffer again.
    ASSERT_EQ(m_graphics.m_context->Map(overlay.m_constantBuffer, 0, gpu::MapType::WriteDiscard, 0, &mapped),
              gpu::kOk);
    m_graphics.BeginScene();
    DrawColour({1.0f, 1.0f, 1.0f, 1.0f});
    overlay.Draw(m_graphics.m_context);
    const gpu::Image image = PresentAndRead();
    m_graphics.m_context->Unmap(overlay.m_constantBuffer, 0);
    EXPECT_EQ(Pixel(image, 10, 10), (Rgba{255, 255, 255, 255}));

    m_graphics.BeginScene();
    DrawColour({1.0f, 1.0f, 1.0f, 1.0f});
    overlay.Draw(m_graphics.m_context);
    EXPECT_EQ(Pixel(PresentAndRead(), 10, 10)[0], 0) << "the next frame is covered";
    overlay.Release();
}

} // namespace
} // namespace render_test

/*
 * Gives each test its own graphics device and colour quad, and reads presented frames back so
 * single pixels can be checked.
 */
#include "render_fixture.h"

#include "content/shipped_stage.h"

namespace render_test {

void RenderTest::SetUp() {
    Settings().fullscreen = false;
    Settings().vsync = false;
    ASSERT_TRUE(m_graphics.Initialise(kWidth, kHeight, nullptr, kScreenDepth, kScreenNear, &m_application));
    m_quad.Create(m_graphics.m_device);
}

void RenderTest::TearDown() {
    // The quad goes first because it was created on the device that m_graphics holds.
    m_quad.Release();
    m_graphics.Release();
}

void RenderTest::DrawColour(std::array<float, 4> rgba) {
    m_quad.Draw(m_graphics.m_context, rgba, 0.5f);
}

gpu::Image RenderTest::PresentAndRead() {
    m_graphics.EndScene();
    gpu::Image image;
    EXPECT_EQ(m_graphics.m_swapChain->ReadBackPresented(&image), gpu::kOk);
    return image;
}

Rgba RenderTest::Pixel(const gpu::Image& image, int x, int y) {
    // Rows are tightly packed at four bytes a pixel: (48, 16) in a 64-wide image starts at byte
    // 4288.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

} // namespace render_test

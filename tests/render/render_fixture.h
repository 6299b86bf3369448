#pragma once

#include "app/application.h"
#include "app/demo_settings.h"
#include "render/graphics_device.h"
#include "support/headless_application.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace render_test {

using Rgba = std::array<std::uint8_t, 4>;

// A headless GraphicsDevice of 64 x 64 pixels with the settings restored afterwards.
class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // Draws a full-target quad of `rgba` at depth 0.5 with the bound blend state.
    void DrawColour(std::array<float, 4> rgba);
    gpu::Image PresentAndRead();
    static Rgba Pixel(const gpu::Image& image, int x, int y);

    test_support::ScopedSettings m_settings;
    Application m_application;
    GraphicsDevice m_graphics;

private:
    gpu_test::ColourQuad m_quad;
};

} // namespace render_test

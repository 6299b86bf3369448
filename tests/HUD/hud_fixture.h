#pragma once

#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/demo_settings.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "scene/scene.h"
#include "support/headless_application.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace hud_test {

using Rgba = std::array<std::uint8_t, 4>;

// A rectangle of pixels, y downwards: [left, right) x [top, bottom).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(const PixelRect& other) const {
        return other.Empty() ||
               (other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom);
    }
    bool Overlaps(const PixelRect& other) const {
        return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
};

// The files the overlay reads from the working directory.
enum class OverlayFiles { All, NoFont, NoShaders };

// An Application on a headless GraphicsDevice of the chosen size, with a current scene "Awakening"
// (number 2) whose one camera object at (0, 0, -1) fills both camera slots, a light and the
// no-depth-write state, in a working directory that holds the overlay's files.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpScreen(640, 360); }
    void TearDown() override;

    void SetUpScreen(int width, int height, OverlayFiles files = OverlayFiles::All);
    // Creates m_application.m_hudText and calls its Create.
    bool CreateOverlay();
    // One frame: clear, the overlay pass, present, read back.
    gpu::Image RenderFrame(float frameTime, float demoTime);
    gpu::Image PresentAndRead();

    static Rgba Pixel(const gpu::Image& image, int x, int y);
    // The smallest rectangle holding every pixel of `area` that is not black.
    static PixelRect LitBounds(const gpu::Image& image, const PixelRect& area);
    // The pixel rectangle `text` occupies when drawn at (x, y) from the top-left of the screen.
    PixelRect TextRect(const std::string& text, int x, int y) const;
    // Writes the image as a PNG into HUD_SCREENSHOT_DIR when that is set.
    static void SaveScreenshot(const gpu::Image& image, const std::string& name);

    int m_width = 0;
    int m_height = 0;
    test_support::ScopedSettings m_settings;
    std::optional<testing_support::ScopedWorkingDirectory> m_workingDirectory;
    Application m_application;
    std::unique_ptr<Scene> m_scene;
};

} // namespace hud_test

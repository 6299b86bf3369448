/*
 * Builds a demo Application on a headless device, draws the HUD overlay with it and reads the
 * picture back for pixel checks. SetUpScreen prepares the working directory, device, scene and
 * light; CreateOverlay then adds the text object, RenderFrame produces an image, and the pixel
 * helpers measure it. TextRect reads the overlay's font, so it needs a successful CreateOverlay
 * first. SetUpScreen begins with TearDown, which lets a test change the screen size or the
 * available files after the default set-up.
 */
#include "hud_fixture.h"

#include "hud_files.h"
#include "image_png.h"
#include "content/shipped_stage.h"
#include "support/scene_camera.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace hud_test {

namespace fs = std::filesystem;

void HudTest::SetUpScreen(int width, int height, OverlayFiles files) {
    TearDown();
    m_width = width;
    m_height = height;
    Settings().showHud = true;

    // Entered before the links are made: their paths are relative and would otherwise land in the
    // directory the test was started from.
    m_workingDirectory.emplace();
    if (files != OverlayFiles::NoShaders) {
        fs::create_directories("source/HUD");
        fs::create_symlink(SourceFile("source/HUD/font.vs"), "source/HUD/font.vs");
        fs::create_symlink(SourceFile("source/HUD/font.ps"), "source/HUD/font.ps");
    }
    if (files != OverlayFiles::NoFont) {
        fs::create_directories("data");
        fs::create_directory_symlink(BuildFile("data/font"), "data/font");
    }

    ASSERT_TRUE(test_support::CreateHeadlessDevice(m_application, width, height, &m_application));
    ASSERT_EQ(m_application.m_graphics->m_device->CreateDepthStencilState(
                  NoDepthWriteDesc(), &m_application.m_graphics->m_noDepthWriteState),
              gpu::kOk);

    // The fixture owns the scene; the application gets plain pointers, which TearDown sets back to
    // null.
    m_scene = std::make_unique<Scene>(&m_application, "Awakening", 2);
    m_application.m_scene02 = m_scene.get();
    m_application.m_currentScene = m_scene.get();
    test_support::AddOverlayCamera(m_application, *m_scene);

    m_application.m_light = new Light(StageLight());
}

// Copes with a set-up that stopped at a failed ASSERT or never ran, hence the null checks. The
// overlay and the scene go while the device still exists, and the working directory is left last.
void HudTest::TearDown() {
    if (m_application.m_hudText != nullptr) {
        m_application.m_hudText->Release();
        delete m_application.m_hudText;
        m_application.m_hudText = nullptr;
    }
    if (m_scene != nullptr) {
        for (const auto& object : m_scene->m_gameObjects) {
            object->ClearComponents();
        }
        m_scene.reset();
    }
    m_application.m_currentScene = nullptr;
    m_application.m_scene02 = nullptr;
    delete m_application.m_light;
    m_application.m_light = nullptr;
    test_support::ReleaseHeadlessDevice(m_application);
    m_workingDirectory.reset();
}

// A failed Create still leaves m_hudText set, so TearDown releases it in either case.
bool HudTest::CreateOverlay() {
    m_application.m_hudText = new HudText();
    m_application.m_hudText->m_application = &m_application;
    return m_application.m_hudText->Create(m_width, m_height, nullptr);
}

gpu::Image HudTest::RenderFrame(float frameTime, float demoTime) {
    m_application.m_graphics->BeginScene();
    m_application.DrawHudPass(frameTime, demoTime);
    return PresentAndRead();
}

gpu::Image HudTest::PresentAndRead() {
    m_application.m_graphics->EndScene();
    gpu::Image image;
    EXPECT_EQ(m_application.m_graphics->m_swapChain->ReadBackPresented(&image), gpu::kOk);
    return image;
}

Rgba HudTest::Pixel(const gpu::Image& image, int x, int y) {
    // Four bytes per pixel, rows without padding: (3, 2) in a 640 wide image starts at (2 * 640 +
    // 3) * 4 = 5132. Coordinates are not range checked.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

PixelRect HudTest::LitBounds(const gpu::Image& image, const PixelRect& area) {
    // Starts inside out, so an area without a lit pixel comes back as Empty(). For the area {10,
    // 20, 30, 40} it starts as {30, 40, 10, 20}, and one lit pixel at (12, 25) makes it {12, 25,
    // 13, 26}.
    PixelRect bounds{area.right, area.bottom, area.left, area.top};
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, static_cast<int>(image.height)); ++y) {
        for (int x = std::max(area.left, 0); x < std::min(area.right, static_cast<int>(image.width)); ++x) {
            const Rgba p = Pixel(image, x, y);
            if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
                bounds.left = std::min(bounds.left, x);
                bounds.top = std::min(bounds.top, y);
                bounds.right = std::max(bounds.right, x + 1);
                bounds.bottom = std::max(bounds.bottom, y + 1);
            }
        }
    }
    return bounds;
}

PixelRect HudTest::TextRect(const std::string& text, int x, int y) const {
    const Font& font = *m_application.m_hudText->m_font;
    return {x, y, x + font.TextWidth(text), y + static_cast<int>(font.m_height)};
}

void HudTest::SaveScreenshot(const gpu::Image& image, const std::string& name) {
    if (const char* dir = std::getenv("HUD_SCREENSHOT_DIR")) {
        std::string error;
        EXPECT_TRUE(png_file::WriteImage(fs::path(dir) / (name + ".png"), image, png_file::Compression::Default, &error))
            << error;
    }
}

} // namespace hud_test

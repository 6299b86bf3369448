/*
 * Draws overlay frames and checks the pixels read back from them: the place and colour of each
 * line of text, and the exact shape of its glyphs. The tests for each screen size go through
 * SettledFrame, which sets a fake clock and draws 75 frames so that every line has a known text;
 * it reads m_hudText, so CreateOverlay must come first. The other tests call DrawHudPass or
 * RenderFrame directly and cover the switch, a missing overlay, the states left bound, another
 * camera and missing resources. SolidQuad makes the bound states visible by painting over the
 * finished overlay.
 */
#include "hud_fixture.h"

#include "assets/texture.h"
#include "gpu/shader_compiler.h"
#include "scene/camera_component.h"
#include "scene/transform_component.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace hud_test {
namespace {

using testing_support::MessageCapture;
using testing_support::ShownMessage;

// Shared by all tests in this namespace, so a test that uses FakeClock sets it first.
std::uint32_t g_now = 0;
std::uint32_t FakeClock() { return g_now; }

// Full-screen quads of one colour at a chosen depth, drawn with whatever blend and depth states
// are bound: shows which states the overlay pass left behind.
class SolidQuad {
public:
    explicit SolidQuad(gpu::Device* device) {
        const char* vs = "float4 main(float3 p : POSITION) : SV_POSITION { return float4(p, 1.0); }";
        const char* ps = "cbuffer C : register(b0) { float4 colour; };\n"
                         "float4 main(float4 p : SV_POSITION) : SV_Target { return colour; }";
        gpu::Blob* vsCode = nullptr;
        gpu::Blob* psCode = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_EQ(gpu::CompileShader(vs, "solid", "main", "vs_5_0", &vsCode, nullptr), gpu::kOk);
        EXPECT_EQ(gpu::CompileShader(ps, "solid", "main", "ps_5_0", &psCode, nullptr), gpu::kOk);
        device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &m_vs);
        device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), &m_ps);
        const gpu::InputElementDesc element{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                            gpu::InputClassification::PerVertex, 0};
        // The layout is checked against the vertex shader's byte code, so that blob may be
        // released only after this call.
        device->CreateInputLayout(&element, 1, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &m_layout);
        vsCode->Release();
        psCode->Release();
        gpu::BufferDesc vertices;
        // Four vertices of three floats: 4 * 12 bytes.
        vertices.byteWidth = 48;
        vertices.usage = gpu::Usage::Dynamic;
        vertices.bindFlags = gpu::kBindVertexBuffer;
        vertices.cpuAccessFlags = gpu::kCpuAccessWrite;
        device->CreateBuffer(vertices, nullptr, &m_quad);
        // Copying the description keeps the buffer dynamic and writable by the CPU, which Write
        // relies on; the 16 bytes hold one float4.
        gpu::BufferDesc colour = vertices;
        colour.byteWidth = 16;
        colour.bindFlags = gpu::kBindConstantBuffer;
        device->CreateBuffer(colour, nullptr, &m_colour);
    }
    ~SolidQuad() {
        gpu::SafeRelease(m_vs);
        gpu::SafeRelease(m_ps);
        gpu::SafeRelease(m_layout);
        gpu::SafeRelease(m_quad);
        gpu::SafeRelease(m_colour);
    }
    // The object owns its five GPU objects, and a copy would release them a second time.
    SolidQuad(const SolidQuad&) = delete;
    SolidQuad& operator=(const SolidQuad&) = delete;

    // Sets everything the draw needs except blend and depth states, which are the very thing under
    // test. The corners are already in clip space with w = 1, so depth goes into the depth test
    // unchanged.
    void Draw(gpu::DeviceContext* context, std::array<float, 4> rgba, float depth) {
        const float quad[] = {-1, -1, depth, -1, 1, depth, 1, -1, depth, 1, 1, depth};
        Write(context, m_quad, quad, sizeof quad);
        Write(context, m_colour, rgba.data(), 16);
        const std::uint32_t stride = 12;
        const std::uint32_t offset = 0;
        context->IASetVertexBuffers(0, 1, &m_quad, &stride, &offset);
        context->IASetInputLayout(m_layout);
        context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
        context->VSSetShader(m_vs);
        context->PSSetShader(m_ps);
        context->PSSetConstantBuffers(0, 1, &m_colour);
        context->Draw(4, 0);
    }

private:
    static void Write(gpu::DeviceContext* context, gpu::Buffer* buffer, const void* data, std::size_t size) {
        gpu::MappedSubresource mapped;
        // A failed ASSERT leaves just this function, so Draw would go on with the old buffer
        // content, but the test is marked as failed.
        ASSERT_EQ(context->Map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
        std::memcpy(mapped.data, data, size);
        context->Unmap(buffer, 0);
    }

    gpu::VertexShader* m_vs = nullptr;
    gpu::PixelShader* m_ps = nullptr;
    gpu::InputLayout* m_layout = nullptr;
    gpu::Buffer* m_quad = nullptr;
    gpu::Buffer* m_colour = nullptr;
};

// Expects channels from 0 to 1. lround takes halves away from zero, so 0.5 becomes 127.5 and then
// 128, and 0.35 becomes 89.
Rgba ToBytes(float r, float g, float b) {
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
    return {byte(r), byte(g), byte(b), 255};
}

// The brightest pixel of `area` (by the sum of its channels).
Rgba BrightestPixel(const gpu::Image& image, const PixelRect& area) {
    Rgba best{0, 0, 0, 0};
    // Starting below any possible sum makes even a black first pixel count, so only an empty area
    // returns the initial zeros. The right and bottom edges are exclusive, and the area must lie
    // within the image.
    int bestSum = -1;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
            const int sum = image.pixels[at] + image.pixels[at + 1] + image.pixels[at + 2];
            if (sum > bestSum) {
                bestSum = sum;
                best = {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
            }
        }
    }
    return best;
}

void ExpectNearRgb(Rgba got, Rgba expected, int tolerance) {
    // Alpha is left out, so the fourth value of the expected colour has no effect.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], tolerance) << "channel " << i;
    }
}

// One overlay frame after a few frames that fixed the frame rate at 150, the time at 61.25 s, the
// pause on and the light direction read.
class HudOverlayAtScreenSize : public HudTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override { SetUpScreen(GetParam().first, GetParam().second); }

    // Needs an overlay, and leaves the pause on, which the callers switch off again once they have
    // the image.
    gpu::Image SettledFrame() {
        HudText& hud = *m_application.m_hudText;
        hud.m_fpsCounter->m_clock = FakeClock;
        g_now = 0;
        hud.m_fpsCounter->Start();
        m_application.m_avSync.m_paused = true;
        // 74 frames at time 0 do not end the period; the one drawn below at 500 ms is the 75th,
        // and 75 frames in half a second are 150 per second.
        for (int i = 0; i < 74; ++i) {
            m_application.DrawHudPass(0.1f, 61.25f);
        }
        g_now = 500; // the 75th frame ends the period: 150 frames per second
        return RenderFrame(0.1f, 61.25f);
    }
};

TEST_P(HudOverlayAtScreenSize, EveryLineInItsPlaceInItsColourAndApartFromTheOthers) {
    ASSERT_TRUE(CreateOverlay());
    const gpu::Image image = SettledFrame();
    m_application.m_avSync.m_paused = false;
    SaveScreenshot(image, "overlay-" + std::to_string(m_width) + "x" + std::to_string(m_height));

    const HudText& hud = *m_application.m_hudText;
    struct Line {
        const HudLine* line;
        std::string text;
        int x;
        int y;
        Rgba colour;
    };
    // The texts follow from SettledFrame: 61.25 s reads as 1 minute, 01 seconds and the tenths
    // digit 2. Its 75 frame ends make 74 intervals, 73 of 0 ms and one of 500 ms, so the mean is
    // 500 / 74 = 6.8. With glyphs 32 pixels high, the pause and time lines share some rows and are
    // kept apart by their x positions alone.
    const std::vector<Line> lines = {
        {hud.m_fpsLine.get(), "150", 20, 20, ToBytes(0, 1, 0)},
        {hud.m_titleLine.get(), "Awakening", m_width / 2 - 100, 20, ToBytes(0.5f, 0.35f, 0.95f)},
        {hud.m_lightLine.get(), "lightDir: :x:-0.50 y:0.03 z:-1.00", 20, m_height - 96, ToBytes(0.5f, 0.8f, 1.0f)},
        {hud.m_pauseLine.get(), "pause: on", 20, m_height - 64, ToBytes(0.5f, 0.2f, 1.0f)},
        {hud.m_timeLine.get(), "1:01:2", m_width / 2 - 100, m_height - 40, ToBytes(0.5f, 0.35f, 0.95f)},
        // Paused: no music is heard. The frames: 74 at 0 ms, then one at 500 ms; no vertical sync.
        {hud.m_syncLine.get(), "music offset: -", 20, 52, ToBytes(1.0f, 0.6f, 0.2f)},
        {hud.m_frameTimesLine.get(), "frame ms: 0.0 6.8 500.0", 20, 84, ToBytes(0.6f, 0.9f, 0.6f)},
    };
    const PixelRect screen{0, 0, m_width, m_height};
    std::vector<PixelRect> placed;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        EXPECT_EQ(line.line->m_text, line.text);
        const PixelRect rect = TextRect(line.text, line.x, line.y);
        // Inside the screen, so nothing is cut off.
        EXPECT_TRUE(screen.Contains(rect));
        // Drawn, and drawn only within its own rectangle.
        const PixelRect lit = LitBounds(image, rect);
        EXPECT_FALSE(lit.Empty());
        // Somewhere the glyph covers whole pixels: the line's own colour at full strength.
        ExpectNearRgb(BrightestPixel(image, rect), line.colour, 2);
        // Compared with the lines placed so far, so each pair is checked once.
        for (const PixelRect& other : placed) {
            EXPECT_FALSE(rect.Overlaps(other));
        }
        placed.push_back(rect);
    }
    // Nothing lit outside the lines' rectangles.
    std::size_t stray = 0;
    // Relies on a black background: any pixel with colour in it counts as lit, and one outside all
    // rectangles is stray. Each pixel is tested as a rectangle of one by one.
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const Rgba p = Pixel(image, x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                continue;
            }
            bool inside = false;
            for (const PixelRect& rect : placed) {
                inside = inside || rect.Contains({x, y, x + 1, y + 1});
            }
            stray += inside ? 0 : 1;
        }
    }
    EXPECT_EQ(stray, 0u);
}

// Glyphs land on whole pixels: every pixel of every line is the line's colour weighted by the
// font image's coverage at the same place, neither blurred nor shifted.
TEST_P(HudOverlayAtScreenSize, GlyphsArePixelExactCopiesOfTheFontImage) {
    ASSERT_TRUE(CreateOverlay());
    const gpu::Image image = SettledFrame();
    m_application.m_avSync.m_paused = false;

    Texture atlas;
    ASSERT_TRUE(atlas.LoadTargaFromFile(Texture::kFontImagePath, false));
    const Font& font = *m_application.m_hudText->m_font;
    const HudText& hud = *m_application.m_hudText;
    struct Line {
        const HudLine* line;
        int x;
        int y;
    };
    // Walks each text as the layout does and compares pixel by pixel with the font image. Each
    // character here must have a glyph, since the table is indexed without a check.
    for (const Line& line : {Line{hud.m_fpsLine.get(), 20, 20}, Line{hud.m_titleLine.get(), m_width / 2 - 100, 20},
                             Line{hud.m_lightLine.get(), 20, m_height - 96},
                             Line{hud.m_pauseLine.get(), 20, m_height - 64},
                             Line{hud.m_timeLine.get(), m_width / 2 - 100, m_height - 40}}) {
        SCOPED_TRACE(line.line->m_text);
        const float colour[3] = {line.line->m_color.x, line.line->m_color.y, line.line->m_color.z};
        int x = line.x;
        int worst = 0;
        for (const char c : line.line->m_text) {
            if (c == ' ') {
                // A space moves on by its own width alone, while a glyph below adds one pixel of
                // spacing; both must match Font's layout, or every later letter would be compared
                // in the wrong place.
                x += font.m_spaceWidth;
                continue;
            }
            const FontGlyph& glyph = font.m_glyphs[static_cast<std::size_t>(c - kFirstGlyphCode)];
            // The table stores edges as fractions of the image width; multiplying and rounding
            // gives the texel column where the glyph starts.
            const int atlasLeft = static_cast<int>(std::lround(glyph.left * static_cast<float>(atlas.m_width)));
            for (int gy = 0; gy < 32; ++gy) {
                for (int gx = 0; gx < glyph.width; ++gx) {
                    // Four bytes per texel, and the offset 3 picks the alpha byte, which holds the
                    // coverage.
                    const std::size_t texel = (static_cast<std::size_t>(gy) * static_cast<std::size_t>(atlas.m_width) +
                                               static_cast<std::size_t>(atlasLeft + gx)) * 4 + 3;
                    const float coverage = atlas.m_pixels[texel] / 255.0f;
                    const Rgba got = Pixel(image, x + gx, line.y + gy);
                    for (std::size_t i = 0; i < 3; ++i) {
                        // Over black, blending leaves just colour times coverage: a channel of 0.5
                        // at an alpha of 128 gives 64.
                        const int expected = static_cast<int>(std::lround(colour[i] * coverage * 255.0f));
                        // Keeping the largest difference gives one check per line of text instead
                        // of a failure for each wrong pixel.
                        worst = std::max(worst, std::abs(got[i] - expected));
                    }
                }
            }
            x += glyph.width + 1;
        }
        EXPECT_LE(worst, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, HudOverlayAtScreenSize,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{1280, 720}),
                         [](const auto& screen) {
                             // The size becomes part of the test name, where GoogleTest accepts
                             // only letters, digits and underscores, hence the x between the
                             // numbers.
                             return std::to_string(screen.param.first) + "x" + std::to_string(screen.param.second);
                         });

using HudPass = HudTest;

// A pass that is switched off still reports success, unlike one without an overlay. The frame
// count is compared as well, because an empty image alone would not show that the counter had been
// left untouched.
TEST_F(HudPass, WithTheSwitchOffNothingIsDrawnOrCounted) {
    ASSERT_TRUE(CreateOverlay());
    Settings().showHud = false;
    const std::int32_t frames = m_application.m_hudText->m_fpsCounter->m_frameCount;
    m_application.m_graphics->BeginScene();
    EXPECT_TRUE(m_application.DrawHudPass(0.016f, 1.0f));
    const gpu::Image image = PresentAndRead();
    EXPECT_TRUE(LitBounds(image, {0, 0, m_width, m_height}).Empty());
    EXPECT_EQ(m_application.m_hudText->m_fpsCounter->m_frameCount, frames);
}

TEST_F(HudPass, WithoutAnOverlayThePassIsSkipped) {
    // CreateOverlay is left out on purpose: the pass has to notice the missing overlay itself and
    // return false.
    m_application.m_graphics->BeginScene();
    EXPECT_FALSE(m_application.DrawHudPass(0.016f, 1.0f));
    const gpu::Image image = PresentAndRead();
    EXPECT_TRUE(LitBounds(image, {0, 0, m_width, m_height}).Empty());
}

// After the pass, blending is off again and depth is tested and written as by default.
TEST_F(HudPass, PutsBlendAndDepthStatesBack) {
    ASSERT_TRUE(CreateOverlay());
    SolidQuad solid(m_application.m_graphics->m_device);
    gpu::DeviceContext* context = m_application.m_graphics->m_context;
    struct Case {
        const char* name;
        bool updateFails;
    };
    // The failing case has to come last, because the length limit it sets on the time line is not
    // put back.
    for (const Case c : {Case{"after drawing", false}, Case{"after a failed update", true}}) {
        SCOPED_TRACE(c.name);
        if (c.updateFails) {
            // The time text, such as 0:01:0, is longer than three characters, so the update fails
            // and DrawHudPass returns false. That way out must restore the states too.
            m_application.m_hudText->m_timeLine->m_maxLength = 3;
        }
        m_application.m_graphics->BeginScene();
        EXPECT_EQ(m_application.DrawHudPass(0.016f, 1.0f), !c.updateFails);
        // A transparent grey replaces what is there when blending is off.
        solid.Draw(context, {0.2f, 0.2f, 0.2f, 0.0f}, 0.5f);
        // Farther than the grey: hidden when the grey wrote its depth.
        solid.Draw(context, {1.0f, 0.0f, 0.0f, 1.0f}, 0.7f);
        const gpu::Image image = PresentAndRead();
        // The brightest pixel of the whole screen covers both faults. With blending still on, the
        // grey with alpha 0 would leave the brighter text visible; with depth writes still off,
        // the red, whose sum of 255 beats the grey's 153, would cover the screen. Otherwise all is
        // 0.2 * 255 = 51.
        const Rgba inText = BrightestPixel(image, {0, 0, m_width, m_height});
        ExpectNearRgb(inText, {51, 51, 51, 255}, 1);
        // A corner without text must be grey as well, which shows that the quad was really drawn
        // there.
        ExpectNearRgb(Pixel(image, 0, m_height - 1), {51, 51, 51, 255}, 1);
    }
}

TEST_F(HudPass, TheTextStaysPutWhateverCameraIsLookedThrough) {
    ASSERT_TRUE(CreateOverlay());
    // Both frames at the same moment, so that the frame times read the same.
    m_application.m_hudText->m_fpsCounter->m_clock = FakeClock;
    g_now = 0;
    const gpu::Image before = RenderFrame(0.016f, 1.0f);

    auto other = std::make_shared<GameObject>("OtherCamera");
    auto transform = std::make_shared<TransformComponent>(&m_application);
    transform->m_position = {40.0f, 3.0f, -10.0f, 1.0f};
    transform->m_rotation = {10.0f, 90.0f, 0.0f, 0.0f};
    auto lens = std::make_shared<CameraComponent>(&m_application, 45.0f, 0.1f, 1000.0f);
    other->AddComponent(transform);
    other->AddComponent(lens);
    lens->UpdateViewMatrix();
    m_scene->AddGameObject(other);
    // The new camera has another position and direction, so text placed through the active
    // camera's view would move or vanish.
    m_scene->SetActiveCamera(other);
    const gpu::Image after = RenderFrame(0.016f, 1.0f);
    // Compared byte for byte and without tolerance, since the same text at the same place must
    // give the same image.
    EXPECT_EQ(before.pixels, after.pixels);
}

TEST_F(HudPass, ReportsMissingCamerasEveryFrameAndAMissingDepthStateOnce) {
    ASSERT_TRUE(CreateOverlay());
    // The record of what has been reported outlives a single test; without this reset, an earlier
    // report would suppress the depth state message expected here.
    ResetOverlayPassReports();
    gpu::SafeRelease(m_application.m_graphics->m_noDepthWriteState);
    m_scene->m_defaultCamera.reset();
    m_scene->m_activeCamera.reset();
    MessageCapture capture;
    for (int frame = 0; frame < 2; ++frame) {
        m_application.m_graphics->BeginScene();
        // The pass succeeds despite the missing objects: each one is reported and drawing goes on.
        EXPECT_TRUE(m_application.DrawHudPass(0.016f, 1.0f));
    }
    // Two frames give the pair of camera messages twice, but the depth state message only in the
    // first, so five in all. The order within a frame is checked too.
    const std::vector<ShownMessage> expected = {
        {nullptr, "m_defaultCamera is nullptr", "Error"},
        {nullptr, "Could not get active camera", "Error"},
        {nullptr, "m_noDepthWriteState == nullptr", "Error"},
        {nullptr, "m_defaultCamera is nullptr", "Error"},
        {nullptr, "Could not get active camera", "Error"},
    };
    EXPECT_EQ(capture.Messages(), expected);
    // Clears the record again, so that a later test can still see the message that is given once.
    ResetOverlayPassReports();
}

} // namespace
} // namespace hud_test

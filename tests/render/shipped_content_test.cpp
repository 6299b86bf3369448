// The shipped models, textures and sky drawn with the demo's light shader and sky renderer, read
// back: what the previews show, held to numbers.
#include "render_fixture.h"
#include "shipped_scene.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace render_test {
namespace {

std::string ArchivePath() {
    const char* build = std::getenv("DEMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") + "/orvane-alpha.zip";
}

class ShippedContentTest : public ::testing::Test {
protected:
    void Open(int width, int height) {
        Settings().fullscreen = false;
        Settings().vsync = false;
        ASSERT_TRUE(m_graphics.Initialise(width, height, nullptr, kScreenDepth, kScreenNear, nullptr));
        std::string error;
        ASSERT_TRUE(m_scene.Create(m_graphics, ArchivePath(), error)) << error;
    }

    gpu::Image Present() {
        m_graphics.EndScene();
        gpu::Image image;
        EXPECT_EQ(m_graphics.m_swapChain->ReadBackPresented(&image), gpu::kOk);
        return image;
    }

    // The pixel a world point lands on through `view` and the device's projection.
    std::pair<int, int> PixelOf(Float3 point, const Float4x4& view) const {
        const Float4 clip = Transform(ToFloat4(point, 1.0f), view * m_graphics.m_projectionMatrix);
        const float x = (clip.x / clip.w + 1.0f) * 0.5f * m_graphics.m_viewport.width;
        const float y = (1.0f - clip.y / clip.w) * 0.5f * m_graphics.m_viewport.height;
        return {static_cast<int>(x), static_cast<int>(y)};
    }

    static Rgba At(const gpu::Image& image, int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
        return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
    }

    test_support::ScopedSettings m_settings;
    GraphicsDevice m_graphics;
    ShippedScene m_scene; // released before the device's members by its own destructor
};

// The planet lit from near the eye and from straight behind it: with the highlight set aside the
// same texels show at full strength and at the ambient 0.3, never black, never white; the
// highlight then adds half of white where the surface mirrors the sun into the eye.
TEST_F(ShippedContentTest, PlanetShowsItsTextureLitShadedAndHighlighted) {
    Open(640, 360);
    const Float3 centre = {-2.0f, -4.0f, 100.0f};
    const Float3 camera = {0.0f, 0.0f, -1.0f};
    const Float4x4 world = PlanetWorld(0.7f, centre, 30.0f);
    auto draw = [&](float cameraYaw, Float4 specular) {
        m_scene.m_light->m_direction = ShippedLightDirection(cameraYaw);
        m_scene.m_light->m_specularColor = specular;
        m_graphics.BeginScene();
        m_scene.DrawSky(Identity());
        EXPECT_TRUE(m_scene.DrawModel(*m_scene.m_mars, world, Identity(), camera));
        return Present();
    };
    // Yaw 169 degrees: the sun 34 degrees off the eye's line, so that within 7.5 degrees of the
    // point facing the eye the surface takes the full texel (0.3 + cos 41.5 > 1). Yaw -45
    // degrees: the sun straight behind the planet.
    const float frontYaw = 169.0f * kDegreesToRadians;
    const Float4 shippedSpecular = m_scene.m_light->m_specularColor;
    const gpu::Image front = draw(frontYaw, {0.0f, 0.0f, 0.0f, 0.0f});
    const gpu::Image back = draw(-45.0f * kDegreesToRadians, shippedSpecular);
    const gpu::Image highlighted = draw(frontYaw, shippedSpecular);

    // The planet is 130 pixels across: 6 pixels each way stay within 7.5 degrees.
    const auto [cx, cy] = PixelOf(centre - Float3{0.0f, 0.0f, 15.0f}, Identity());
    int compared = 0;
    for (int dy = -6; dy <= 6; dy += 3) {
        for (int dx = -6; dx <= 6; dx += 3) {
            const Rgba lit = At(front, cx + dx, cy + dy);
            const Rgba dark = At(back, cx + dx, cy + dy);
            // Mars: red over green over blue, neither black nor blown out.
            EXPECT_GT(lit[0], lit[1]);
            EXPECT_GT(lit[1], lit[2]);
            EXPECT_GT(lit[0], 90);
            EXPECT_LT(lit[0], 250);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(dark[c], 0.3 * lit[c], 1.5) << "at " << dx << ", " << dy << " channel " << c;
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 25);

    // Where the normal halves the angle between the sun and the eye, the reflection meets the eye:
    // 0.5 x 1^32 on top of the texel.
    const Float3 towardsSun = -Normalize(ShippedLightDirection(frontYaw));
    const Float3 towardsEye = Normalize(camera - centre);
    const Float3 mirror = centre + Normalize(towardsSun + towardsEye) * 15.0f;
    const auto [hx, hy] = PixelOf(mirror, Identity());
    const Rgba texel = At(front, hx, hy);
    const Rgba shine = At(highlighted, hx, hy);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(shine[c], std::min(255, texel[c] + 127), 12) << "channel " << c;
    }
    // Turned a few degrees away from the sun, it is gone.
    const Float3 away = centre + Normalize(towardsEye - towardsSun * 0.2f) * 15.0f;
    const auto [ax, ay] = PixelOf(away, Identity());
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(At(highlighted, ax, ay)[c], At(front, ax, ay)[c], 1) << "channel " << c;
    }
}

// Across the edge between two faces, and across a corner, neighbouring columns and rows differ no
// more than anywhere else: no seam line.
TEST_F(ShippedContentTest, SkyHasNoSeamsBetweenFaces) {
    Open(512, 512);
#ifdef __EMSCRIPTEN__
    // SwiftShader (headless Chromium's WebGL) samples across a cube map's face edges otherwise than
    // seamless filtering does: the column on the +z | +x seam differs from its neighbours by 62
    // against a typical 1.2, with the cube uploaded as BC7 or decoded, with depth clamping or without.
    // Firefox's WebGL on llvmpipe draws the same sky without a seam.
    const bool swiftShader = EM_ASM_INT({
        const info = GLctx.getExtension('WEBGL_debug_renderer_info');
        return info && String(GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL)).includes('SwiftShader') ? 1 : 0;
    }) != 0;
    if (swiftShader) {
        GTEST_SKIP() << "SwiftShader's cube maps are not seamless at face edges (62 against 1.2 at the +z | +x seam)";
    }
#endif
    const Float4x4 projection = PerspectiveFovLH(kPi / 2.0f, 1.0f, 0.3f, 1000.0f);
    struct Case {
        const char* name;
        Float4 direction;
        bool vertical; // the edge runs down the middle column, else along the middle row
    };
    const Case cases[] = {
        {"+z | +x", {1, 0, 1, 0}, true},
        {"-x | +z", {-1, 0, 1, 0}, true},
        {"+z above -y", {0, -1, 1, 0}, false},
        {"+y above +z", {0, 1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        m_graphics.BeginScene();
        m_scene.DrawSky(LookToLH({0, 0, 0, 1}, c.direction, {0, 1, 0, 0}), projection);
        const gpu::Image image = Present();
        // Mean difference between line i and line i + 1, over the whole other axis.
        auto lineDifference = [&](int i) {
            double sum = 0.0;
            for (int j = 0; j < 512; ++j) {
                const Rgba a = c.vertical ? At(image, i, j) : At(image, j, i);
                const Rgba b = c.vertical ? At(image, i + 1, j) : At(image, j, i + 1);
                for (int k = 0; k < 3; ++k) {
                    sum += std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k]));
                }
            }
            return sum / 512.0;
        };
        double typical = 0.0;
        int lines = 0;
        for (int i = 100; i < 412; i += 4) {
            if (i < 250 || i > 262) {
                typical += lineDifference(i);
                ++lines;
            }
        }
        typical /= lines;
        for (int i = 254; i <= 257; ++i) {
            EXPECT_LT(lineDifference(i), 2.0 * typical + 1.0) << c.name << ", line " << i;
        }
        // The sky is there: stars on a dark ground.
        double mean = 0.0;
        for (std::size_t k = 0; k < image.pixels.size(); k += 4) {
            mean += image.pixels[k] + image.pixels[k + 1] + image.pixels[k + 2];
        }
        mean /= 3.0 * 512.0 * 512.0;
        EXPECT_GT(mean, 3.0) << c.name;
        EXPECT_LT(mean, 80.0) << c.name;
    }
}

} // namespace
} // namespace render_test

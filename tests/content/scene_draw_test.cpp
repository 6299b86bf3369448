// The main scene drawn for real on the headless device, read back and compared with frames in
// which one of its bodies is left out: what differs is what that body drew.
#include "content/mars_component.h"
#include "planet_textures.h"
#include "content/skybox_component.h"
#include "demo_stage.h"
#include "support/headless_fixture.h"
#include "render/graphics_device.h"
#include "scene/scene.h"
#include "scene/transform_component.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using testing_support::MessageCapture;
using testing_support::ShownMessage;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr double kFrame = 1.0 / 60.0;

struct PixelPosition {
    int x;
    int y;
};

// Where a world point lands on the frame for `view` and the device's projection.
PixelPosition Project(const DemoStage& stage, Float3 point, const Float4x4& view) {
    const Float4 clip = Transform(ToFloat4(point, 1.0f), view * stage.m_app.m_graphics->m_projectionMatrix);
    const float x = clip.x / clip.w;
    const float y = clip.y / clip.w;
    return {static_cast<int>(std::lround((x + 1.0f) * 0.5f * kWidth)),
            static_cast<int>(std::lround((1.0f - y) * 0.5f * kHeight))};
}

int Channel(const gpu::Image& image, int x, int y, int channel) {
    return image.pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4 +
                        static_cast<std::size_t>(channel)];
}

bool Differs(const gpu::Image& a, const gpu::Image& b, int x, int y) {
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(Channel(a, x, y, channel) - Channel(b, x, y, channel)) > 2) {
            return true;
        }
    }
    return false;
}

int DifferingPixels(const gpu::Image& a, const gpu::Image& b) {
    int count = 0;
    for (int y = 0; y < static_cast<int>(a.height); ++y) {
        for (int x = 0; x < static_cast<int>(a.width); ++x) {
            count += Differs(a, b, x, y) ? 1 : 0;
        }
    }
    return count;
}

// The rows from the first to the last with a differing pixel (0 when none differ).
int DifferingHeight(const gpu::Image& a, const gpu::Image& b) {
    int top = -1, bottom = -1;
    for (int y = 0; y < static_cast<int>(a.height); ++y) {
        for (int x = 0; x < static_cast<int>(a.width); ++x) {
            if (Differs(a, b, x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// The centre of the differing pixels (the middle of the frame when none differ).
PixelPosition CentreOfDifference(const gpu::Image& a, const gpu::Image& b) {
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (Differs(a, b, x, y)) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count == 0) {
        return {kWidth / 2, kHeight / 2};
    }
    return {static_cast<int>(sumX / count), static_cast<int>(sumY / count)};
}

class SceneDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_stage = new DemoStage();
        if (!s_stage->Create(kWidth, kHeight)) {
            s_error = s_stage->m_error;
        }
    }
    static void TearDownTestSuite() {
        delete s_stage;
        s_stage = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_error.empty()) << s_error;
        ASSERT_TRUE(s_stage->RestartScenes());
    }

    // The frame at `demoTime` after the clock ran there at 60 frames per second.
    static gpu::Image FrameAt(double demoTime) {
        s_stage->AdvanceTo(demoTime - kFrame, kFrame);
        return s_stage->RenderFrame(kFrame);
    }
    // The moment of the last frame drawn again, the clock standing. (The sky reads the camera's
    // turn as the previous frame left it, so a redrawn moment is compared with redrawn ones only.)
    static gpu::Image Again() { return s_stage->RenderFrame(0.0); }
    // The same with `model` left out.
    static gpu::Image AgainWithout(Model*& model) {
        Model* kept = model;
        model = nullptr;
        gpu::Image image = Again();
        model = kept;
        return image;
    }
    // The frame at `demoTime` drawn again with and without `model`.
    static std::pair<gpu::Image, gpu::Image> WithAndWithout(double demoTime, Model*& model) {
        FrameAt(demoTime);
        gpu::Image with = Again();
        return {with, AgainWithout(model)};
    }

    static Application& App() { return s_stage->m_app; }
    static Scene& Main() { return *s_stage->m_app.m_scene02; }

    static inline DemoStage* s_stage = nullptr;
    static inline std::string s_error;
};

// The planet's projected radius in pixels: a sphere of radius 15 (scale 30 of the half-unit
// model) about 100 units ahead.
float PlanetRadiusInPixels() { return 15.0f / 100.0f / std::tan(0.5f * 0.7853982f) * 0.5f * kHeight; }

TEST_F(SceneDrawing, ThePlanetRisesIntoView) {
    const Float3 risenCentre{-2.0f, -4.0f, 100.0f};
    const PixelPosition centre = Project(*s_stage, risenCentre, Identity());

    const auto [early, earlyBare] = WithAndWithout(3.0, App().m_marsModel);
    EXPECT_EQ(DifferingPixels(early, earlyBare), 0) << "below the view before 4.25 s";

    const auto [rising, risingBare] = WithAndWithout(8.0, App().m_marsModel);
    EXPECT_GT(DifferingPixels(rising, risingBare), 0) << "its top shows at the bottom of the view";
    EXPECT_GT(CentreOfDifference(rising, risingBare).y, kHeight * 3 / 4);

    const auto [risen, risenBare] = WithAndWithout(9.5, App().m_marsModel);
    EXPECT_TRUE(Differs(risen, risenBare, centre.x, centre.y));
    const PixelPosition drawnCentre = CentreOfDifference(risen, risenBare);
    EXPECT_NEAR(drawnCentre.x, centre.x, 3);
    EXPECT_NEAR(drawnCentre.y, centre.y, 3);
    const float radius = PlanetRadiusInPixels();
    const float area = 3.1415927f * radius * radius;
    EXPECT_NEAR(static_cast<float>(DifferingPixels(risen, risenBare)), area, 0.1f * area);
}

TEST_F(SceneDrawing, TheMoonAppearsJustAfter11SecondsBesideThePlanet) {
    // Turn the moon to the planet's right: its angle (-25 degrees, worked out here and not taken
    // from the code, so that a wrong angle or sign shows) and the planet's spin then cancel, so it
    // sits 30 units to the right of the planet's centre.
    constexpr float kMoonAngleRadians = -25.0f * 3.14159265f / 180.0f;
    const auto planet = Main().m_mars->GetComponent<TransformComponent>();
    planet->m_yaw = -(PlanetSpin(11.0f) + kMoonAngleRadians);
    const Float3 moonCentre{28.0f, -4.0f, 100.0f};
    const PixelPosition expected = Project(*s_stage, moonCentre, Identity());

    s_stage->AdvanceTo(11.0, 1.0 / 64.0);  // exactly 11 s
    ASSERT_EQ(App().m_avSync.m_demoTime, 11.0);
    const gpu::Image atEleven = Again();
    EXPECT_EQ(DifferingPixels(atEleven, AgainWithout(App().m_plutoModel)), 0);

    s_stage->RenderFrame(1.0 / 64.0);
    const gpu::Image after = Again();
    const gpu::Image withoutMoon = AgainWithout(App().m_plutoModel);
    const PixelPosition drawn = CentreOfDifference(after, withoutMoon);
    EXPECT_NEAR(drawn.x, expected.x, 2);
    EXPECT_NEAR(drawn.y, expected.y, 2);
    // A sphere of radius 3.75, clear of the planet: nothing of the planet is covered.
    const float radius = 3.75f / 100.0f / std::tan(0.5f * 0.7853982f) * 0.5f * kHeight;
    const float area = 3.1415927f * radius * radius;
    EXPECT_NEAR(static_cast<float>(DifferingPixels(after, withoutMoon)), area, 0.25f * area);
    const PixelPosition planetCentre = Project(*s_stage, {-2.0f, -4.0f, 100.0f}, Identity());
    EXPECT_GT(drawn.x - planetCentre.x, PlanetRadiusInPixels() + radius);
}

TEST_F(SceneDrawing, TheFirstShipFliesPastTheCamera) {
    const auto [before, beforeBare] = WithAndWithout(20.0, App().m_spaceshipModel);
    EXPECT_EQ(DifferingPixels(before, beforeBare), 0) << "every ship waits off screen";

    std::vector<int> sizes;
    for (const double demoTime : {25.0, 27.0, 28.0, 28.5}) {
        SCOPED_TRACE(demoTime);
        const auto [frame, bare] = WithAndWithout(demoTime, App().m_spaceshipModel);
        const auto ship = Main().m_spaceship[0]->GetComponent<TransformComponent>();
        const PixelPosition expected = Project(*s_stage, ToFloat3(ship->m_position),
                                               LookToLH({0, 0, -3, 1}, {0, 0, 3, 0}, {0, 1, 0, 0}));
        ASSERT_GT(DifferingPixels(frame, bare), 0);
        const PixelPosition drawn = CentreOfDifference(frame, bare);
        EXPECT_NEAR(drawn.x, expected.x, kWidth / 20);
        EXPECT_NEAR(drawn.y, expected.y, kHeight / 10);
        sizes.push_back(DifferingPixels(frame, bare));
    }
    // Nearly head on and over fifty units away it is small, yet more than a speck; coming closer,
    // it grows until, about ten units from the eye, it covers more than a hundredth of the frame.
    EXPECT_GT(sizes[0], 16);
    EXPECT_LE(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_LT(sizes[2], sizes[3]);
    EXPECT_GT(sizes[3], kWidth * kHeight / 100);
}

TEST_F(SceneDrawing, SceneOneShowsTheSameSkyAtEveryTime) {
    App().m_currentScene = App().m_scene01;
    const gpu::Image first = FrameAt(1.0);
    const gpu::Image later = FrameAt(30.0);
    EXPECT_EQ(DifferingPixels(first, later), 0);
    long brightness = 0;
    for (std::size_t i = 0; i < first.pixels.size(); i += 4) {
        brightness += first.pixels[i] + first.pixels[i + 1] + first.pixels[i + 2];
    }
    EXPECT_GT(brightness, 0) << "the star field is drawn";
    // In scene 2 the sky turns with the camera.
    App().m_currentScene = App().m_scene02;
    EXPECT_GT(DifferingPixels(FrameAt(31.0), FrameAt(32.0)), kWidth * kHeight / 10);
}

TEST_F(SceneDrawing, AfterTheSkyDepthIsWrittenAgain) {
    GraphicsDevice& graphics = *App().m_graphics;
    gpu_test::ColourQuad probe;
    probe.Create(graphics.m_device);
    SkyboxComponent& sky = *Main().m_skybox->GetComponent<SkyboxComponent>();

    // A near red quad, then a far green one: with depth writes on, the red one stays in front.
    const auto nearQuadStaysInFront = [&] {
        graphics.BeginScene();
        graphics.m_context->OMSetDepthStencilState(nullptr, 0);
        sky.Update(0.0f, 12.0f);
        probe.Draw(graphics.m_context, {1, 0, 0, 1}, 0.5f);
        probe.Draw(graphics.m_context, {0, 1, 0, 1}, 0.7f);
        graphics.EndScene();
        gpu::Image image;
        EXPECT_EQ(graphics.m_swapChain->ReadBackPresented(&image), gpu::kOk);
        return Channel(image, kWidth / 2, kHeight / 2, 0) == 255 && Channel(image, kWidth / 2, kHeight / 2, 1) == 0;
    };
    EXPECT_TRUE(nearQuadStaysInFront());

    // The probe itself tells the two states apart: under the sky's own state the far quad wins.
    graphics.BeginScene();
    graphics.m_context->OMSetDepthStencilState(graphics.m_noDepthWriteState, 0);
    probe.Draw(graphics.m_context, {1, 0, 0, 1}, 0.5f);
    probe.Draw(graphics.m_context, {0, 1, 0, 1}, 0.7f);
    graphics.EndScene();
    gpu::Image image;
    ASSERT_EQ(graphics.m_swapChain->ReadBackPresented(&image), gpu::kOk);
    EXPECT_EQ(Channel(image, kWidth / 2, kHeight / 2, 1), 255);

    // Without the no-write state the sky says so once in the process, not every frame, and still draws.
    gpu::DepthStencilState* kept = graphics.m_noDepthWriteState;
    graphics.m_noDepthWriteState = nullptr;
    {
        MessageCapture messages;
        EXPECT_TRUE(nearQuadStaysInFront());
        EXPECT_TRUE(nearQuadStaysInFront());
        EXPECT_TRUE(nearQuadStaysInFront());
        EXPECT_EQ(messages.Messages(),
                  (std::vector<ShownMessage>{{nullptr, "m_noDepthWriteState == nullptr", "Error"}}));
    }
    graphics.m_noDepthWriteState = kept;
}

// The planets' textures leave out what is finer than the mip level the sampler takes where the
// scene shows each body at its nearest (tools/pictures): no moment of the minute may show either
// body larger than the size they are stored for, or the left-out detail would be missed.
class LargestBodies : public ::testing::Test {
protected:
    // Large enough to measure a disc to about a pixel in 50.
    static constexpr int kMeasureWidth = 640, kMeasureHeight = 360;

    static void SetUpTestSuite() {
        s_stage = new DemoStage();
        if (!s_stage->Create(kMeasureWidth, kMeasureHeight)) {
            s_error = s_stage->m_error;
        }
    }
    static void TearDownTestSuite() {
        delete s_stage;
        s_stage = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }

    static gpu::Image Without(Model*& model) {
        Model* kept = model;
        model = nullptr;
        gpu::Image image = s_stage->RenderFrame(0.0);
        model = kept;
        return image;
    }

    static inline DemoStage* s_stage = nullptr;
    static inline std::string s_error;
};

TEST_F(LargestBodies, AreNoLargerThanTheirTexturesAreStoredFor) {
    ASSERT_TRUE(s_stage->RestartScenes());
    Application& app = s_stage->m_app;
    // The disc's height on the frame: the moon passes at the planet's height, so leaving out the
    // planet (which leaves out the moon too) shows the planet's height. The planet is tallest
    // where the ships' view swings it past the frame's edge, the moon when it passes in front.
    int planet = 0, moon = 0;
    double moonNearest = 0;
    for (double demoTime = 9.5; demoTime < 59.5; demoTime += 0.75) {
        s_stage->AdvanceTo(demoTime - kFrame, kFrame);
        s_stage->RenderFrame(kFrame);
        const gpu::Image with = s_stage->RenderFrame(0.0);
        planet = std::max(planet, DifferingHeight(with, Without(app.m_marsModel)));
        const int moonHeight = DifferingHeight(with, Without(app.m_plutoModel));
        if (moonHeight > moon) {
            moon = moonHeight;
            moonNearest = demoTime;
        }
    }
    // At 1080 rows, as the textures' seen sizes are given.
    const double scale = 1080.0 / kMeasureHeight;
    const double planetSeen = pictures::SeenDiscPixels(pictures::MarsSeenSize());
    const double moonSeen = pictures::SeenDiscPixels(pictures::MoonSeenSize());
    EXPECT_LE(planet * scale, planetSeen + 1.5 * scale);
    EXPECT_LE(moon * scale, moonSeen + 1.5 * scale) << "at " << moonNearest << " s";
    // And the seen sizes are those of the scene, not far larger (the planet's is that of a disc
    // centred on the frame's edge, which the steps of this loop need not meet).
    EXPECT_GE(planet * scale, planetSeen * 0.9);
    EXPECT_GE(moon * scale, moonSeen - 1.5 * scale) << "at " << moonNearest << " s";
}

} // namespace

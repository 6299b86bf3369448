// The whole demo's minute as the frame tick runs it, headless and with the clock stepped exactly:
// real start-up, every frame of the timeline, the presented pictures read back at the moments the
// story is told by.
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "app/render_pass.h"
#include "archive/archive.h"
#include "audio/steady_clock.h"
#include "platform/resources.h"
#include "render/graphics_device.h"
#include "scene/scene.h"
#include "support/headless_application.h"
#include "test_archive.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr std::int64_t kStepNs = 50000000; // 20 frames a second

double Mean(const gpu::Image& image) {
    double sum = 0.0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        sum += image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2];
    }
    return sum / (3.0 * static_cast<double>(image.pixels.size() / 4));
}

// Share of clearly red-brown pixels: the planet.
double PlanetShare(const gpu::Image& image) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const int r = image.pixels[i];
        const int g = image.pixels[i + 1];
        const int b = image.pixels[i + 2];
        count += (r > 40 && r > g + 12 && r > b + 15) ? 1 : 0;
    }
    return static_cast<double>(count) / static_cast<double>(image.pixels.size() / 4);
}

// Pixels that differ clearly between two pictures of the same size.
int Differing(const gpu::Image& a, const gpu::Image& b) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        const int difference = std::abs(a.pixels[i] - b.pixels[i]) +
                               std::abs(a.pixels[i + 1] - b.pixels[i + 1]) +
                               std::abs(a.pixels[i + 2] - b.pixels[i + 2]);
        count += difference > 45 ? 1 : 0;
    }
    return count;
}

TEST(Timeline, TheMinuteTellsItsStoryAndEndsAtSixtySeconds) {
    const test_support::ScopedSettings settings;
    Settings().width = kWidth;
    Settings().height = kHeight;
    Settings().fullscreen = false;
    Settings().vsync = false;
    ResetFirstPresentLatch();
    ResetFadeOutLatch();
    std::int64_t now = 1000000000;
    // Exactly one step a frame, as a capture runs the demo: the music plays beside it in real time
    // on the test's audio device, and the clock must not lean towards it.
    const audio::ScopedClockOverride clock([&now] { return now; }, audio::ClockSource::FrameStepped);
    const app_testing::EditedArchive archive;
    const platform::ScopedResourceOverride resource(platform::kArchiveResourceId, archive.Bytes());
    Mount();
    DemoHost host;
    ASSERT_TRUE(host.CreateApplication());
    Application& app = *host.m_application;

    const double moments[] = {0.0, 3.0, 8.0, 12.0, 40.0, 58.0};
    std::map<double, gpu::Image> pictures;
    gpu::Image withoutShips;
    bool quit = false;
    int frames = 0;
    while (!quit && frames < 2000) {
        const double before = app.m_avSync.m_demoTime;
        ASSERT_TRUE(host.Frame());
        ++frames;
        const double after = app.m_avSync.m_demoTime;
        for (const double moment : moments) {
            if (!pictures.contains(moment) && (after >= moment || (moment == 0.0 && FirstPresentDone()))) {
                app.m_graphics->m_swapChain->ReadBackPresented(&pictures[moment]);
                if (moment == 40.0) {
                    // The same moment drawn again without the ships (nothing moves with a zero step).
                    std::vector<std::shared_ptr<GameObject>>& objects = app.m_currentScene->m_gameObjects;
                    const std::vector<std::shared_ptr<GameObject>> all = objects;
                    std::erase_if(objects,
                                  [](const auto& object) { return object->m_name.starts_with("Spaceship"); });
                    app.Render(0.0f, static_cast<float>(after));
                    app.m_graphics->m_swapChain->ReadBackPresented(&withoutShips);
                    objects = all;
                }
            }
        }
        platform::Message message;
        quit = platform::PeekAndDispatchMessage(message) && message.kind == platform::MessageKind::Quit;
        if (quit) {
            EXPECT_GE(after, kDemoLength);
            EXPECT_LT(before, kDemoLength) << "the frame that reached 60 s posted the quit";
        }
        now += kStepNs;
    }
    EXPECT_TRUE(quit) << "the demo ends by itself";
    EXPECT_NEAR(frames, 60 * 20 + 1, 2) << "one frame a step from 0 to 60 s";

    ASSERT_EQ(pictures.size(), std::size(moments));
    EXPECT_LT(Mean(pictures[0.0]), 1.0) << "black at the first frame";
    EXPECT_GT(Mean(pictures[3.0]), 2.0 * Mean(pictures[0.0]) + 1.0) << "fading in";
    EXPECT_LT(Mean(pictures[3.0]), Mean(pictures[8.0])) << "still fading in at 3 s";
    EXPECT_LT(PlanetShare(pictures[3.0]), 0.005) << "the planet has not risen yet";
    EXPECT_GT(PlanetShare(pictures[12.0]), 0.02) << "the planet has risen";
    EXPECT_GT(Differing(pictures[40.0], withoutShips), kWidth * kHeight / 100) << "ships pass close at 40 s";
    EXPECT_LT(Mean(pictures[58.0]), 0.5) << "black after the fade-out";

    host.Teardown();
    ResetFirstPresentLatch();
    ResetFadeOutLatch();
}

} // namespace

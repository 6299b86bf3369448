// The debug overlay's cost per frame on the headless context at 1920 x 1080: rewriting its five
// lines (CPU time and heap allocations), and the whole overlay pass with the present.
#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/demo_settings.h"
#include "content/shipped_stage.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "scene/scene.h"
#include "support/allocation_counter.h"
#include "support/headless_application.h"
#include "support/scene_camera.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// An application with a headless device, a current scene with its camera, a light and the
// overlay, in a temporary working directory that holds the overlay's files.
class OverlayRig {
public:
    OverlayRig() {
        std::string pattern = (fs::temp_directory_path() / "hud-bench-XXXXXX").string();
        m_directory = ::mkdtemp(pattern.data());
        m_previousDirectory = fs::current_path();
        fs::current_path(m_directory);
        fs::create_directories("source/HUD");
        fs::create_directories("data");
        fs::create_symlink(fs::path(DEMO_SOURCE_DIR) / "source/HUD/font.vs", "source/HUD/font.vs");
        fs::create_symlink(fs::path(DEMO_SOURCE_DIR) / "source/HUD/font.ps", "source/HUD/font.ps");
        fs::create_directory_symlink(fs::path(DEMO_BUILD_DIR) / "data/font", "data/font");

        Settings().showHud = true;
        if (!test_support::CreateHeadlessDevice(m_app, kWidth, kHeight, &m_app)) {
            return;
        }
        m_app.m_graphics->m_device->CreateDepthStencilState(NoDepthWriteDesc(), &m_app.m_graphics->m_noDepthWriteState);
        m_scene = std::make_unique<Scene>(&m_app, "Awakening", 2);
        m_app.m_currentScene = m_scene.get();
        test_support::AddOverlayCamera(m_app, *m_scene);
        m_app.m_light = new Light(StageLight());
        m_app.m_hudText = new HudText();
        m_app.m_hudText->m_application = &m_app;
        m_ready = m_app.m_hudText->Create(kWidth, kHeight, nullptr);
    }

    ~OverlayRig() {
        if (m_app.m_hudText != nullptr) {
            m_app.m_hudText->Release();
            delete m_app.m_hudText;
        }
        if (m_scene != nullptr) {
            for (const auto& object : m_scene->m_gameObjects) {
                object->ClearComponents();
            }
        }
        m_app.m_currentScene = nullptr;
        m_scene.reset();
        delete m_app.m_light;
        test_support::ReleaseHeadlessDevice(m_app);
        fs::current_path(m_previousDirectory);
        std::error_code ignored;
        fs::remove_all(m_directory, ignored);
    }

    OverlayRig(const OverlayRig&) = delete;
    OverlayRig& operator=(const OverlayRig&) = delete;

    test_support::ScopedSettings m_settings;
    bool m_ready = false;
    Application m_app;

private:
    fs::path m_directory;
    fs::path m_previousDirectory;
    std::unique_ptr<Scene> m_scene;
};

// Rewriting the lines, as every frame does (the frame-rate line only when the rate changes). The
// heap allocations are counted over a batch of updates before the timed loop: the driver and the
// audio output allocate on threads of their own, which would blur a count over the whole run.
void BM_HudUpdate(benchmark::State& state) {
    OverlayRig rig;
    if (!rig.m_ready) {
        state.SkipWithError("the overlay could not be created");
        return;
    }
    HudText& hud = *rig.m_app.m_hudText;
    rig.m_app.m_graphics->BeginScene();
    rig.m_app.DrawHudPass(0.016f, 0.0f);
    rig.m_app.m_graphics->EndScene();
    float demoTime = 0.0f;
    constexpr int kCountedUpdates = 1000;
    const long allocationsBefore = AllocationCount();
    for (int i = 0; i < kCountedUpdates; ++i) {
        demoTime += 0.016f;
        hud.Update(0.016f, demoTime);
    }
    state.counters["allocations_per_update"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / kCountedUpdates;
    for (auto _ : state) {
        demoTime += 0.016f;
        benchmark::DoNotOptimize(hud.Update(0.016f, demoTime));
    }
}
BENCHMARK(BM_HudUpdate)->Unit(benchmark::kMicrosecond);

// The overlay pass over a cleared frame, presented: with the overlay (1) and without it (0).
void BM_HudFrame(benchmark::State& state) {
    OverlayRig rig;
    if (!rig.m_ready) {
        state.SkipWithError("the overlay could not be created");
        return;
    }
    const bool overlay = state.range(0) != 0;
    float demoTime = 0.0f;
    for (auto _ : state) {
        demoTime += 0.016f;
        rig.m_app.m_graphics->BeginScene();
        if (overlay) {
            rig.m_app.DrawHudPass(0.016f, demoTime);
        }
        rig.m_app.m_graphics->EndScene();
    }
}
BENCHMARK(BM_HudFrame)->Arg(1)->Arg(0)->ArgName("overlay")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

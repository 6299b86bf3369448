// One frame of the main scene as the demo runs it (every component's update, then every object's
// draw), without the GPU: the device exists only as its record, so the light shader and the sky
// renderer are never reached and what is measured is the content's own work per frame. Heap
// allocations per frame are counted.
#include "support/allocation_counter.h"
#include "app/application.h"
#include "assets/model.h"
#include "content/scene_scripts.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both scenes built as at start-up on a 1920 x 1080 display, with the models' placements and the
// light, and the clock run at 60 frames per second up to `demoTime`.
class MainSceneAt {
public:
    explicit MainSceneAt(double demoTime) {
        m_graphics.m_aspectRatio = 1920.0f / 1080.0f;
        m_graphics.m_projectionMatrix = PerspectiveFovLH(kPi / 4.0f, m_graphics.m_aspectRatio, 0.3f, 1000.0f);
        m_app.m_graphics = &m_graphics;
        m_sun.m_position = {1.0f, -0.025f, 1.0f};
        m_moon.m_scale = {0.25f, 0.25f, 0.25f};
        m_app.m_sunModel = &m_sun;
        m_app.m_plutoModel = &m_moon;
        m_app.m_marsModel = &m_mars;
        m_app.m_spaceshipModel = &m_ship;
        m_app.m_light = &m_light;
        BuildEmergence(&m_app);
        BuildAwakening(&m_app);
        constexpr double kFrame = 1.0 / 60.0;
        while (m_app.m_avSync.m_demoTime + kFrame <= demoTime) {
            m_app.m_avSync.m_demoTime += kFrame;
            Frame(static_cast<float>(kFrame));
        }
    }
    ~MainSceneAt() {
        for (Scene* scene : {m_app.m_scene01, m_app.m_scene02}) {
            for (const auto& object : scene->m_gameObjects) {
                object->ClearComponents();
            }
            delete scene;
        }
    }
    MainSceneAt(const MainSceneAt&) = delete;
    MainSceneAt& operator=(const MainSceneAt&) = delete;

    // The update pass and the draw pass of one frame `deltaTime` after the previous one.
    void Frame(float deltaTime) {
        const float demoTime = static_cast<float>(m_app.m_avSync.m_demoTime);
        const auto& objects = m_app.m_currentScene->m_gameObjects;
        for (const auto& object : objects) {
            object->UpdateComponents(deltaTime, demoTime);
        }
        for (const auto& object : objects) {
            object->DrawComponents(deltaTime, demoTime);
        }
    }

private:
    GraphicsDevice m_graphics;
    Model m_sun;
    Model m_moon;
    Model m_mars;
    Model m_ship;
    Light m_light;
    Application m_app;
};

// The frame at `range(0)` milliseconds, repeated with the clock standing (every component does its full
// work; nothing moves on, so each repetition is the same frame).
void BM_MainSceneFrame(benchmark::State& state) {
    MainSceneAt scene(static_cast<double>(state.range(0)) / 1000.0);
    const long before = AllocationCount();
    for (auto _ : state) {
        scene.Frame(0.0f);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}
// 5 s: the planet rising, every ship waiting. 41.5 s: five ships in flight, the first one parked
// at the end of its path. 46.5 s: four ships in flight, two parked, and every view swinging
// towards "Spaceship 02". (Moments where no ship sits just past a segment boundary, where its path
// writes a warning line each frame.)
BENCHMARK(BM_MainSceneFrame)->Arg(5000)->Arg(41500)->Arg(46500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

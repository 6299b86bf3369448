// The per-frame work of the scene graph: spline sampling, and a frame's update walk and world matrices over a
// scene shaped like the main one (sky box, camera, planet, six ships flying with their own behaviour),
// counting heap allocations.
#include "support/allocation_counter.h"
#include "app/application.h"
#include "content/spaceship_component.h"
#include "content/spline.h"
#include "scene/camera_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Spline> ShipPath() {
    auto spline = std::make_unique<Spline>(0.0f, 5.0f, Float4{0, 0, 0, 1}, Float4{0, 0, -0.38268343f, 0.9238795f}, false);
    spline->m_name = "Spaceship Spline 1";
    for (const Float3 p : {Float3{120, 0, 100}, Float3{70, 0, 60}, Float3{20, 0, 50}, Float3{4, 0, 0},
                           Float3{20, 0, -50}, Float3{60, 0, -600}, Float3{100, 0, -100}}) {
        spline->AddPoint(p);
    }
    return spline;
}

void BM_SplineGetPoint(benchmark::State& state) {
    const auto spline = ShipPath();
    // Parameters along the whole path, away from the ends of segments where a sample warns.
    std::vector<float> parameters;
    for (int i = 0; i < 1024; ++i) {
        parameters.push_back(0.005f + 3.99f * static_cast<float>(i) / 1024.0f);
    }
    std::size_t next = 0;
    const long before = AllocationCount();
    for (auto _ : state) {
        Float3 p = spline->GetPoint(parameters[next]);
        next = (next + 1) & 1023;
        benchmark::DoNotOptimize(p);
    }
    state.counters["allocs"] = static_cast<double>(AllocationCount() - before);
}
BENCHMARK(BM_SplineGetPoint);

std::shared_ptr<GameObject> WithTransform(Application* app, const std::string& name, Float4 position) {
    auto object = std::make_shared<GameObject>(name);
    auto transform = std::make_shared<TransformComponent>(app);
    transform->m_position = position;
    transform->m_scale = {0.25f, 0.25f, 0.25f, 0.0f};
    object->AddComponent(transform);
    return object;
}

void BM_FramePathOverAScene(benchmark::State& state) {
    Application app;
    Scene scene(&app, "Scene02", 2);
    app.m_currentScene = &scene;
    scene.AddGameObject(WithTransform(&app, "Skybox", {0, 0, 0, 1}));
    const auto cameraObject = WithTransform(&app, "DefaultCamera2", {0, 0, -1, 1});
    const auto camera = std::make_shared<CameraComponent>(&app, 45.0f, 0.1f, 1000.0f);
    cameraObject->AddComponent(camera);
    scene.AddGameObject(cameraObject);
    scene.SetDefaultCamera(cameraObject);
    scene.SetActiveCamera(cameraObject);
    scene.AddGameObject(WithTransform(&app, "Mars Planet", {-2, 0, 100, 1}));
    // The ships' own behaviour on the first ship's path. Without a device their draw has nothing to
    // draw with (and would say so every frame), so of the draw only its share of the frame's work on
    // the processor, the world matrix, is asked for, by hand.
    std::vector<std::shared_ptr<SpaceshipComponent>> ships;
    for (int i = 0; i < 6; ++i) {
        auto ship = WithTransform(&app, "Spaceship 0" + std::to_string(i + 1), {30, 0, 0, 1});
        auto behaviour = std::make_shared<SpaceshipComponent>(&app, ship, &scene, Float3{30, 0, 0});
        behaviour->m_spline = ShipPath();
        behaviour->m_spline->m_startTime = 21.0f + 3.0f * static_cast<float>(i);
        behaviour->m_spline->m_rollStartTime = behaviour->m_spline->m_startTime + 2.0f;
        ship->AddComponent(behaviour);
        ships.push_back(behaviour);
        scene.AddGameObject(ship);
    }

    // The ships pass segment ends where sampling warns on standard output, as in the demo; the
    // warnings are discarded here so that the figure is the frame's own work.
    std::cout.setstate(std::ios::badbit);
    float demoTime = 0.0f;
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        demoTime += 1.0f / 60.0f;
        if (demoTime > 60.0f) demoTime = 0.0f;
        const long before = AllocationCount();
        camera->UpdateViewMatrix();
        for (const auto& object : scene.m_gameObjects) object->UpdateComponents(1.0f / 60.0f, demoTime);
        for (const auto& ship : ships) {
            const Float4x4 world = ship->WorldMatrix(demoTime);
            benchmark::DoNotOptimize(world);
        }
        benchmark::DoNotOptimize(camera->m_view);
        allocations += AllocationCount() - before;
        ++frames;
    }
    std::cout.clear();
    for (const auto& object : scene.m_gameObjects) object->ClearComponents();
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_FramePathOverAScene);

} // namespace
BENCHMARK_MAIN();

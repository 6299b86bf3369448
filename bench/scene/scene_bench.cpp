// The per-frame work of the scene graph: spline sampling, and a frame's update and draw walk over a
// scene shaped like the main one (sky box, camera, planet, six ships), counting heap allocations.
#include "allocation_counter.h"
#include "app/application.h"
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

// Stands in for a ship's behaviour: what the scene graph is asked for each frame (two samples, a
// transform look-up, the active camera, a facing quaternion and the world and view matrices).
class ShipStandIn : public DrawComponent {
public:
    ShipStandIn(Application* app, std::shared_ptr<GameObject> object, const Spline* spline)
        : m_app(app), m_object(std::move(object)), m_spline(spline) {}

    void Update(float deltaTime, float) override {
        m_t += deltaTime * 0.25f;
        const float n = static_cast<float>(m_spline->m_points.size() - 3);
        const float t1 = Clamp(m_t, 0.0f, n);
        const Float3 position = m_spline->GetPoint(Clamp(m_t, 0.0f, t1));
        const Float3 lookAt = m_spline->GetPoint(Clamp(Clamp(m_t + 0.5f, 0.0f, n), 0.0f, t1 + 0.1f));
        const auto transform = m_object->GetComponent<TransformComponent>();
        transform->m_position = ToFloat4(position, 1.0f);
        const Float4 f = Normalize3(transform->m_position - ToFloat4(lookAt, 1.0f));
        const Float4 r = Normalize3(Cross3({0, 1, 0, 0}, f));
        const Float4 u = Cross3(f, r);
        const Float4x4 m{{r, u, f, {0, 0, 0, 1}}};
        transform->m_rotation = Normalize4(QuaternionFromMatrix(m));
    }
    bool Draw(float, float) override {
        const auto transform = m_object->GetComponent<TransformComponent>();
        const Float4x4 world = Scale(transform->m_scale) * MatrixFromQuaternion(QuaternionRotationAxis({0, 0, 1, 0}, 0.5f)) *
                               MatrixFromQuaternion(transform->m_rotation) * Translation(transform->m_position);
        const Float4x4 view = LookToLH({0, 0, -3, 1}, {0, 0, 3, 0}, {0, 1, 0, 0});
        const auto camera = m_app->m_currentScene->GetActiveCamera();
        benchmark::DoNotOptimize(world);
        benchmark::DoNotOptimize(view);
        benchmark::DoNotOptimize(camera->GetComponent<TransformComponent>()->m_position);
        return true;
    }
    ComponentKind Kind() const override { return ComponentKind::Spaceship; }

private:
    Application* m_app;
    std::shared_ptr<GameObject> m_object;
    const Spline* m_spline;
    float m_t = 0.0f;
};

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
    const auto path = ShipPath();
    for (int i = 0; i < 6; ++i) {
        auto ship = WithTransform(&app, "Spaceship 0" + std::to_string(i + 1), {30, 0, 0, 1});
        ship->AddComponent(std::make_shared<ShipStandIn>(&app, ship, path.get()));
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
        if (demoTime > 40.0f) demoTime = 0.0f;
        const long before = AllocationCount();
        camera->UpdateViewMatrix();
        for (const auto& object : scene.m_gameObjects) object->UpdateComponents(1.0f / 60.0f, demoTime);
        for (const auto& object : scene.m_gameObjects) object->DrawComponents(1.0f / 60.0f, demoTime);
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

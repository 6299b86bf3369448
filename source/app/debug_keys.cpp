// The debug key bindings of the frame tick: restart, scene switching, the hand-steered camera,
// pause and seeking. Only builds with the debug-keys switch call HandleDebugKeys.
#include "app/demo_host.h"

#include "app/application.h"
#include "app/key_state.h"
#include "content/mars_component.h"
#include "content/spaceship_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"


namespace {

constexpr int kKeyR = 'R';
constexpr int kKeyD = 'D';
constexpr int kKeyA = 'A';
constexpr int kKeyF1 = vk::kF1;
constexpr int kKeyF2 = vk::kF1 + 1;
constexpr int kKeyF3 = vk::kF1 + 2;
static_assert(kKeyR == vk::kLetterA + 17 && kKeyD == vk::kLetterA + 3 && kKeyA == vk::kLetterA);

// The digit keys in the order they are looked at; at most one acts per frame.
constexpr int kSeekKeys[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};

// Radians per second of demo time the A and D keys turn the active camera (15 degrees).
constexpr double kManualYawRate = 0.2617994;

// The planet rises from this far below its place; a restart puts it there at once.
constexpr float kPlanetRestartOffset = -4.0f;

// Where a digit key sends the demo: 10 s for 1 up to 90 s for 9, and 100 s for 0.
double SeekSeconds(int key) {
    return key == '0' ? 100.0 : (key - '0') * 10.0;
}

// The first ship of the main scene starts its path again. An empty slot is reported by the scene.
void RestartFirstSpaceship(const Scene& scene) {
    if (const std::shared_ptr<GameObject> ship = scene.GetSpaceship(0)) {
        if (const auto flight = ship->GetComponent<SpaceshipComponent>()) {
            flight->m_t = 0.0f;
        }
    }
}

bool IsMainScene(const Scene* scene) {
    return scene != nullptr && scene->m_sceneNo == 2;
}

void Restart(Application& app) {
    app.m_avSync.Restart();
    Scene* scene = app.m_currentScene;
    if (!IsMainScene(scene)) {
        return;
    }
    if (const std::shared_ptr<GameObject> mars = scene->GetMars()) {
        if (const auto planet = mars->GetComponent<MarsComponent>()) {
            planet->m_yOffset = kPlanetRestartOffset;
        }
    }
    RestartFirstSpaceship(*scene);
}

// Makes scene `sceneNo` current and restarts the clock, unless it is current already. Missing
// scenes are reported by the registry.
void SwitchToScene(Application& app, int sceneNo) {
    if (app.GetSceneNo(sceneNo) == app.m_currentScene) {
        return;
    }
    app.m_avSync.Restart();
    app.SetCurScene(app.GetSceneNo(sceneNo));
}

// Turns the active camera by `direction` times the turn of the last clock step.
void TurnCamera(Application& app, double direction) {
    if (app.m_currentScene == nullptr) {
        return;
    }
    if (const std::shared_ptr<GameObject> camera = app.m_currentScene->GetActiveCamera()) {
        if (const auto transform = camera->GetComponent<TransformComponent>()) {
            transform->m_yaw = static_cast<float>(transform->m_yaw +
                                                  direction * app.m_avSync.m_deltaTime * kManualYawRate);
        }
    }
}

} // namespace

void DemoHost::HandleDebugKeys() {
    if (m_keys == nullptr || m_application == nullptr) {
        return;
    }
    const KeyState& keys = *m_keys;
    Application& app = *m_application;

    if (keys.Pressed(kKeyR)) {
        Restart(app);
    }
    if (keys.Pressed(kKeyF1)) {
        SwitchToScene(app, 1);
    }
    if (keys.Pressed(kKeyF2)) {
        SwitchToScene(app, 2);
    }
    if (keys.Pressed(kKeyF3)) {
        app.m_manualCamera = !app.m_manualCamera;
    }
    if (keys.Pressed(vk::kSpace)) {
        app.m_avSync.TogglePause();
    }
    // The step is the previous frame's (this frame's clock advance comes after the keys), so a
    // clock that stands still turns nothing.
    if (keys.Held(kKeyD)) {
        TurnCamera(app, -1.0);
    }
    if (keys.Held(kKeyA)) {
        TurnCamera(app, 1.0);
    }
    for (const int key : kSeekKeys) {
        if (!keys.Pressed(key)) {
            continue;
        }
        app.m_avSync.PlayFrom(SeekSeconds(key));
        if (key == '1' && IsMainScene(app.m_currentScene)) {
            RestartFirstSpaceship(*app.m_currentScene);
        }
        break;
    }
}

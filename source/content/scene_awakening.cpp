// Scene 2, "Awakening": the main scene. The sky, the camera, the planet and six spaceships, each
// flying its own path, alone or in pairs, between 21 and 58 seconds.
#include "app/application.h"
#include "app/demo_settings.h"
#include "content/mars_component.h"
#include "content/scene_scripts.h"
#include "content/skybox_component.h"
#include "content/spaceship_component.h"
#include "render/graphics_device.h"
#include "scene/camera_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

#include <array>
#include <cstddef>
#include <limits>
#include <memory>

namespace {

constexpr float kEighthTurn = kPi / 4.0f;
constexpr float kQuarterTurn = kPi / 2.0f;

// Seconds of demo time at which a ship starts its path and its roll, for displays narrower than
// 2:1 and for wider ones (which see more of the paths' ends, so the ships start a little later).
struct ShipTimes {
    float start;
    float rollStart;
};

struct ShipScript {
    const char* name;
    std::size_t slot;
    // Whether the script places the object before its behaviour moves it to its start.
    bool scriptPlaced;
    Float3 start;
    float rollAngle;
    // The roll orientations of a blended manoeuvre, as angles about the ship's z axis.
    float rollFromAngle;
    float rollToAngle;
    bool fullRoll;
    const char* splineName;
    ShipTimes narrow;
    ShipTimes wide;
    std::array<Float3, 7> points;
};

// In the order the ships are added to the scene. "Spaceship 02" flies a path named like the one of
// "Spaceship 05"; the name only appears in the path's warnings.
const std::array<ShipScript, 6> kShips{{
    {.name = "Spaceship 01", .slot = 0, .scriptPlaced = true, .start = {30, 0, 0},
     .rollAngle = 0.0f, .rollFromAngle = 0.0f, .rollToAngle = -kEighthTurn, .fullRoll = false,
     .splineName = "Spaceship Spline 1",
     .narrow = {.start = 21, .rollStart = 23}, .wide = {.start = 22, .rollStart = 24},
     .points = {{{120, 0, 100}, {70, 0, 60}, {20, 0, 50}, {4, 0, 0}, {20, 0, -50}, {60, 0, -600}, {100, 0, -100}}}},
    {.name = "Spaceship 03", .slot = 2, .scriptPlaced = false, .start = {34, 0, 0},
     .rollAngle = 0.0f, .rollFromAngle = 0.0f, .rollToAngle = -kEighthTurn, .fullRoll = false,
     .splineName = "Spaceship Spline 3",
     .narrow = {.start = 27, .rollStart = 29}, .wide = {.start = 28, .rollStart = 30},
     .points = {{{120, 0, 100}, {70, 0, 60}, {20, 0, 50}, {-20, 0, 0}, {-60, 0, 0}, {-1000, 0, 0}, {-1400, 0, 0}}}},
    {.name = "Spaceship 04", .slot = 3, .scriptPlaced = false, .start = {34, 0, 0},
     .rollAngle = kQuarterTurn, .rollFromAngle = 0.0f, .rollToAngle = kTwoPi, .fullRoll = true,
     .splineName = "Spaceship Spline 4",
     .narrow = {.start = 33, .rollStart = 35}, .wide = {.start = 34, .rollStart = 36},
     .points = {{{-120, 0, 100}, {-60, 0, 60}, {-20, 0, 50}, {20, 0, 0}, {60, 0, 0}, {1000, 0, 0}, {1400, 0, 0}}}},
    {.name = "Spaceship 05", .slot = 4, .scriptPlaced = false, .start = {34, 0, 0},
     .rollAngle = kQuarterTurn, .rollFromAngle = 0.0f, .rollToAngle = kTwoPi, .fullRoll = true,
     .splineName = "Spaceship Spline 5",
     .narrow = {.start = 33, .rollStart = 35.15f}, .wide = {.start = 34, .rollStart = 36.15f},
     .points = {{{-125, 1, 100}, {-62.5f, 1, 60}, {-22.5f, 1, 50}, {17.5f, 1, 0}, {60, 0, 0}, {1000, 0, 0},
                 {1400, 0, 0}}}},
    {.name = "Spaceship 02", .slot = 1, .scriptPlaced = true, .start = {32, 0, 0},
     .rollAngle = kEighthTurn, .rollFromAngle = kEighthTurn, .rollToAngle = 0.0f, .fullRoll = false,
     .splineName = "Spaceship Spline 5",
     .narrow = {.start = 40, .rollStart = 43}, .wide = {.start = 42, .rollStart = 45},
     .points = {{{-120, 0, 100}, {-60, 0, 60}, {-20, 0, 50}, {-20, 0, 0}, {-60, 0, 0}, {-100, 0, 0}, {-140, 0, 0}}}},
    {.name = "Spaceship 06", .slot = 5, .scriptPlaced = true, .start = {32, 0, 0},
     .rollAngle = -kEighthTurn, .rollFromAngle = -kEighthTurn, .rollToAngle = 0.0f, .fullRoll = false,
     .splineName = "Spaceship Spline 6",
     .narrow = {.start = 40, .rollStart = 43}, .wide = {.start = 42, .rollStart = 45},
     .points = {{{120, 0, 100}, {70, 0, 60}, {20, 0, 50}, {-10, 0, -1}, {-60, 0, -4}, {-100, 0, -3}, {-140, 0, -3}}}},
}};

constexpr Float4 kShipScale{0.25f, 0.25f, 0.25f, 0.0f};
constexpr Float4 kShipScriptPosition{2.0f, 0.0f, 0.0f, 1.0f};

Float4 Roll(float angle) { return QuaternionFromEuler(0.0f, 0.0f, angle); }

void AddSpaceship(Application* application, Scene* scene, const ShipScript& ship, bool narrowDisplay) {
    const auto transform = std::make_shared<TransformComponent>(application);
    transform->m_scale = kShipScale;
    if (ship.scriptPlaced) {
        transform->m_position = kShipScriptPosition;
    }
    const auto object = std::make_shared<GameObject>(ship.name);
    scene->m_spaceship[ship.slot] = object;
    object->AddComponent(transform);

    const auto behaviour = std::make_shared<SpaceshipComponent>(application, object, scene, ship.start);
    behaviour->m_spline = std::make_unique<Spline>(ship.rollAngle, 5.0f, Roll(ship.rollFromAngle),
                                                   Roll(ship.rollToAngle), ship.fullRoll);
    Spline& path = *behaviour->m_spline;
    for (const Float3& point : ship.points) {
        path.AddPoint(point);
    }
    path.m_name = ship.splineName;
    const ShipTimes times = narrowDisplay ? ship.narrow : ship.wide;
    path.m_startTime = times.start;
    path.m_rollStartTime = times.rollStart;
    object->AddComponent(behaviour);
    scene->AddGameObject(object);
}

} // namespace

bool BuildAwakening(Application* application) {
    if (application == nullptr) {
        return false;
    }
    auto* scene = new Scene(application, "Scene02", 2);
    application->m_scene02 = scene;
    application->SetCurScene(scene);
    if (!application->Log("Awakening\n=========\n\n")) {
        return false;
    }

    scene->m_skybox = std::make_shared<GameObject>("Skybox");
    const auto skyboxTransform = std::make_shared<TransformComponent>(application);
    skyboxTransform->m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    scene->GetSkybox()->AddComponent(skyboxTransform);
    scene->GetSkybox()->AddComponent(std::make_shared<SkyboxComponent>(application));
    scene->AddGameObject(scene->m_skybox);

    // The camera must be active before the ships are made: each ship checks for it.
    const auto camera = std::make_shared<GameObject>("DefaultCamera2");
    const auto cameraTransform = std::make_shared<TransformComponent>(application);
    cameraTransform->m_position = {0.0f, 0.0f, -1.0f, 1.0f};
    camera->AddComponent(cameraTransform);
    camera->AddComponent(std::make_shared<CameraComponent>(application, 45.0f, 0.1f, 1000.0f));
    scene->AddGameObject(camera);
    scene->SetDefaultCamera(camera);
    scene->SetActiveCamera(camera);

    const auto planetTransform = std::make_shared<TransformComponent>(application);
    planetTransform->m_position = {-2.0f, 0.0f, 100.0f, 1.0f};
    planetTransform->m_scale = {30.0f, 30.0f, 30.0f, 0.0f};
    scene->m_mars = std::make_shared<GameObject>("Mars Planet");
    scene->GetMars()->AddComponent(planetTransform);
    scene->GetMars()->AddComponent(std::make_shared<MarsComponent>(application, -4.0f));
    scene->AddGameObject(scene->GetMars());

    // The device exists before the scenes; without one the display counts as wide. The test is
    // written so that a ratio that is not a number counts as wide too.
    const float aspectRatio = application->m_graphics != nullptr ? application->m_graphics->m_aspectRatio
                                                                 : std::numeric_limits<float>::quiet_NaN();
    const bool narrowDisplay = 2.0f > aspectRatio;
    for (const ShipScript& ship : kShips) {
        AddSpaceship(application, scene, ship, narrowDisplay);
    }

    if (Settings().writeLog) {
        scene->LogGameObjects();
    }
    return true;
}

// Scene 1, "Emergence": the star field seen from a fixed camera. Built first, shown only when a
// debug key switches to it.
#include "app/application.h"
#include "app/demo_settings.h"
#include "content/scene_scripts.h"
#include "content/skybox_component.h"
#include "scene/camera_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

#include <memory>

// Builds a scene of two objects, a sky and a fixed camera, and stores it in the application
// without making it the current one. Each object gets its transform before the component that
// works alongside it, and the sky is added first because its component expects to be drawn before
// everything else. False comes only from a null application or a failed log write.
bool BuildEmergence(Application* application) {
    if (application == nullptr) {
        return false;
    }
    auto* scene = new Scene(application, "Scene01", 1);
    // Stored before the log call, so the application already holds the scene if that fails.
    application->m_scene01 = scene;
    if (!application->Log("Emergence\n=========\n\n")) {
        return false;
    }

    const auto skybox = std::make_shared<GameObject>("Skybox");
    const auto skyboxTransform = std::make_shared<TransformComponent>(application);
    skyboxTransform->m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    skybox->AddComponent(skyboxTransform);
    skybox->AddComponent(std::make_shared<SkyboxComponent>(application));
    scene->AddGameObject(skybox);

    const auto camera = std::make_shared<GameObject>("DefaultCamera");
    const auto cameraTransform = std::make_shared<TransformComponent>(application);
    cameraTransform->m_position = {0.0f, 0.0f, -3.0f, 1.0f};
    camera->AddComponent(cameraTransform);
    camera->AddComponent(std::make_shared<CameraComponent>(application, 45.0f, 0.3f, 1000.0f));
    scene->AddGameObject(camera);
    scene->SetDefaultCamera(camera);
    // Both slots name one object: SkyboxComponent recomputes the view matrix only when they match.
    scene->SetActiveCamera(camera);

    if (Settings().writeLog) {
        scene->LogGameObjects();
    }
    return true;
}

#pragma once

// The camera the overlay's tests and benchmark put into their scene: at (0, 0, -1) looking along +z
// with the demo's lens, the scene's default and active camera, its view matrix up to date.
#include "app/application.h"
#include "scene/camera_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

#include <memory>

namespace test_support {

inline void AddOverlayCamera(Application& application, Scene& scene) {
    auto camera = std::make_shared<GameObject>("DefaultCamera2");
    auto transform = std::make_shared<TransformComponent>(&application);
    transform->m_position = {0.0f, 0.0f, -1.0f, 1.0f};
    auto lens = std::make_shared<CameraComponent>(&application, 45.0f, 0.1f, 1000.0f);
    camera->AddComponent(transform);
    camera->AddComponent(lens);
    scene.AddGameObject(camera);
    scene.SetDefaultCamera(camera);
    scene.SetActiveCamera(camera);
    lens->UpdateViewMatrix();
}

} // namespace test_support

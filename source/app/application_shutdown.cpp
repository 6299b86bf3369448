// The shutdown sequence of the Application: everything it built, released in a fixed order.
#include "HUD/hud_text.h"
#include "app/application.h"
#include "archive/archive.h"
#include "assets/model.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "render/skybox_renderer.h"
#include "scene/scene.h"

namespace {

template <class T> void ReleaseAndDelete(T*& object) {
    if (object != nullptr) {
        object->Release();
        delete object;
        object = nullptr;
    }
}

// Empties a scene and deletes it. Components may hold their own object (the ships do), so every
// object first loses its components: nothing is left holding itself alive.
void DestroyScene(Scene* scene) {
    for (const std::shared_ptr<GameObject>& object : scene->m_gameObjects) {
        if (object != nullptr) {
            object->ClearComponents();
        }
    }
    scene->m_gameObjects.clear();
    if (scene->m_activeCamera != nullptr) {
        scene->m_activeCamera->ClearComponents();
    }
    delete scene;
}

} // namespace

void Application::Shutdown() {
    UnmountArchive();
    ReleaseAndDelete(m_skyboxRenderer);
    CloseLog();

    // The current scene first, then the other one: the current scene is also named by its number.
    Scene* const scenes[] = {m_currentScene, m_scene01 != m_currentScene ? m_scene01 : nullptr,
                             m_scene02 != m_currentScene ? m_scene02 : nullptr};
    for (Scene* scene : scenes) {
        if (scene != nullptr) {
            DestroyScene(scene);
        }
    }
    m_currentScene = nullptr;
    m_scene01 = nullptr;
    m_scene02 = nullptr;

    ReleaseAndDelete(m_hudText);
    delete m_light;
    m_light = nullptr;
    ReleaseAndDelete(m_lightShader);
    ReleaseAndDelete(m_marsModel);
    ReleaseAndDelete(m_spaceshipModel);
    ReleaseAndDelete(m_plutoModel);
    ReleaseAndDelete(m_sunModel);
    // The overlay's resources belong to the device: they go before it.
    ReleaseAndDelete(m_fadeOverlay);
    ReleaseAndDelete(m_graphics);
}

#pragma once

// Both scene scripts run on an Application whose graphics device exists only as a record with the
// display's aspect ratio (no GPU), as the start-up runs them right after creating the device.

#include "app/application.h"
#include "content/scene_scripts.h"
#include "render/graphics_device.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

#include <memory>
#include <string>

namespace content_test {

// Deletes both scenes of `app`, first emptying every object's components (ships keep their own
// object alive).
inline void ReleaseScenes(Application& app) {
    for (Scene** slot : {&app.m_scene01, &app.m_scene02}) {
        if (*slot == nullptr) {
            continue;
        }
        for (const std::shared_ptr<GameObject>& object : (*slot)->m_gameObjects) {
            object->ClearComponents();
        }
        delete *slot;
        *slot = nullptr;
    }
    app.m_currentScene = nullptr;
}

struct BuiltScenes {
    // Builds scene 1 then scene 2 with ids counted from 0, as in a fresh process.
    explicit BuiltScenes(float aspectRatio = 1920.0f / 1080.0f) {
        graphics.m_aspectRatio = aspectRatio;
        app.m_graphics = &graphics;
        GameObject::s_nextId = 0;
        emergenceBuilt = BuildEmergence(&app);
        awakeningBuilt = BuildAwakening(&app);
    }
    ~BuiltScenes() {
        ReleaseScenes(app);
        app.m_graphics = nullptr;
    }
    BuiltScenes(const BuiltScenes&) = delete;
    BuiltScenes& operator=(const BuiltScenes&) = delete;

    Scene& Main() { return *app.m_scene02; }

    // The object of scene 2 with this name (null when there is none).
    std::shared_ptr<GameObject> Object(const std::string& name) {
        for (const std::shared_ptr<GameObject>& object : app.m_scene02->m_gameObjects) {
            if (object->m_name == name) {
                return object;
            }
        }
        return nullptr;
    }

    template <class T>
    std::shared_ptr<T> Component(const std::string& objectName) {
        const auto object = Object(objectName);
        return object ? object->GetComponent<T>() : nullptr;
    }

    GraphicsDevice graphics;
    Application app;
    bool emergenceBuilt = false;
    bool awakeningBuilt = false;
};

} // namespace content_test

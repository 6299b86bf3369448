// The Application's scene registry: scene 1, scene 2 and the current one.
#include "app/application.h"
#include "platform/message_box.h"

#include <string>

Scene* Application::GetSceneNo(int sceneNo) {
    // A scene 1 or 2 whose pointer is null is reported just like an unknown number such as 3; the
    // caller gets nullptr either way.
    Scene* scene = sceneNo == 1 ? m_scene01 : (sceneNo == 2 ? m_scene02 : nullptr);
    if (scene == nullptr) {
        platform::ShowMessage(nullptr, "Could not GetSceneNo(" + std::to_string(sceneNo) + ")", "Error");
    }
    return scene;
}

void Application::SetCurScene(Scene* scene) {
    if (scene == nullptr) {
        platform::ShowMessage(nullptr, "Could not SetCurScene().", "Error");
        // The current scene stays as it was.
        return;
    }
    m_currentScene = scene;
}

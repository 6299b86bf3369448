#pragma once

class Application;

using SceneScript = bool (*)(Application* application);

// Stands other scene scripts in for the demo's two while the object lives, so that tests can see
// the start-up meet a scene that cannot be built.
class ScopedSceneScripts {
public:
    ScopedSceneScripts(SceneScript emergence, SceneScript awakening);
    ~ScopedSceneScripts();
    ScopedSceneScripts(const ScopedSceneScripts&) = delete;
    ScopedSceneScripts& operator=(const ScopedSceneScripts&) = delete;

private:
    SceneScript m_emergence;
    SceneScript m_awakening;
};

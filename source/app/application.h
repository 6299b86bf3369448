#pragma once

#include "app/author_loop.h"
#include "audio/audio_visual_sync.h"
#include "platform/message_box.h"
#include "scene/math.h"

#include <fstream>
#include <string>

class SkyboxRenderer;
class GraphicsDevice;
class Model;
class LightShader;
class Light;
class HudText;
class Scene;
class FadeOverlay;

// The hub of the demo: owns the clock, the log and everything that is drawn. Components, scenes and
// renderers reach what they need through their back-pointer to it.
class Application {
public:
    Application() = default;
    ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Builds everything the demo shows, in a fixed order, for a width x height back buffer on
    // `window` (null: headless). Stops at the first fatal failure with a message box over `window`
    // and returns false; what was built stays for Shutdown. The archive reader and the shader
    // compiler may throw std::runtime_error.
    bool Initialise(int width, int height, platform::WindowHandle window);
    // Releases everything Initialise built, in a fixed order; safe after a partial Initialise.
    void Shutdown();
    // One frame's drawing: the scene's updates, then its draws, the overlay, the fade, the present.
    bool Render(float deltaTime, float demoTime);

    // Opens the log file when the build writes one; a failure is reported once on standard error.
    void OpenLog();
    // Closes the log file if it is open.
    void CloseLog();

    // Appends `text` unchanged to the log file. True without writing when the build has no log.
    bool Log(std::string text);

    // Scene 1 or 2; a missing scene (or any other number) is reported and gives null.
    Scene* GetSceneNo(int sceneNo);
    // Makes `scene` current; null is reported and leaves the current scene as it was.
    void SetCurScene(Scene* scene);

    // The scene's passes of the frame: the default depth test back and every component's update
    // (the sky is drawn by its own), then every component's draw. Every component is updated
    // before any object draws.
    void UpdatePass(float deltaTime, float demoTime);
    void DrawPass(float deltaTime, float demoTime);
    // A frame that is run but not seen, on the way to a moment: the scene's updates, what its draws
    // leave behind, and the fade schedule, exactly as Render runs them; nothing is drawn or
    // presented (the sky's drawing within its update is left out too). With `countedByOverlay`
    // (a frame of the run, not one run again to reach a moment) the overlay counts it as well.
    void RunUpdatesOnly(float deltaTime, float demoTime, bool countedByOverlay = false);
    // The debug text overlay's pass of the frame, run after the scene is drawn and before the fade.
    bool DrawHudPass(float frameTime, float demoTime);

    AudioVisualSync m_avSync;
    Float3 m_lightDirection;
    Float4 m_cameraPosition;
    std::ofstream m_log;
    SkyboxRenderer* m_skyboxRenderer = nullptr;
    GraphicsDevice* m_graphics = nullptr;
    Model* m_marsModel = nullptr;
    Model* m_plutoModel = nullptr;
    Model* m_sunModel = nullptr;
    Model* m_spaceshipModel = nullptr;
    LightShader* m_lightShader = nullptr;
    Light* m_light = nullptr;
    HudText* m_hudText = nullptr;
    Scene* m_currentScene = nullptr;
    Scene* m_scene01 = nullptr;
    Scene* m_scene02 = nullptr;
    bool m_manualCamera = false;
    // Set while RunUpdatesOnly runs the scene's updates: components that draw within their update
    // leave the drawing out.
    bool m_updatesOnly = false;
    // demo-debug's loop, which the overlay shows, and whether the overlay shows its timeline (while
    // the author moves the mouse or uses the keys of the moments; the picture is left clear otherwise).
    AuthorLoop m_loop;
    bool m_timelineShown = false;
    FadeOverlay* m_fadeOverlay = nullptr;
};

// The log file every build with the log switch appends to, in the working directory.
inline constexpr const char* kLogFileName = "default-log.txt";

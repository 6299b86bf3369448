/*
 * Fills an Application by hand and drives its update and draw passes on the clock held in
 * m_avSync. Create supplies the device, then the two scenes, then the stage, and a failure partway
 * leaves a state that Release can take down. AdvanceTo and RenderFrame both move time through
 * Step, so the scenes get the same kind of step whether or not a frame is drawn.
 */
#include "demo_stage.h"

#include "app/demo_settings.h"
#include "archive/archive.h"
#include "assets/model.h"
#include "content/scene_scripts.h"
#include "content/shipped_stage.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "render/skybox_renderer.h"
#include "scene/scene.h"

#include <memory>

DemoStage::~DemoStage() { Release(); }

bool DemoStage::Create(int width, int height) {
    Mount();
    // Set before the steps that can fail, so that Release unmounts the archive after a failed
    // Create too.
    m_mounted = true;
    Settings().fullscreen = false;
    Settings().vsync = false;

    m_app.m_graphics = new GraphicsDevice();
    // No owner: the device would start the music clock at its first present, and here the clock
    // is stepped by hand.
    if (!m_app.m_graphics->Initialise(width, height, nullptr, kScreenDepth, kScreenNear, nullptr)) {
        m_error = "no headless graphics device";
        return false;
    }
    if (!BuildEmergence(&m_app) || !BuildAwakening(&m_app)) {
        m_error = "the scene scripts failed";
        return false;
    }

    m_error = BuildStageOrExplain(*m_app.m_graphics, ApplicationStageSlots(m_app));
    if (!m_error.empty()) {
        return false;
    }
    m_app.m_avSync.m_demoTime = 0.0;
    m_app.m_avSync.m_deltaTime = 0.0;
    return true;
}

void DemoStage::Step(double frameStep) {
    m_app.m_avSync.m_deltaTime = frameStep;
    m_app.m_avSync.m_demoTime += frameStep;
    m_app.UpdatePass(static_cast<float>(m_app.m_avSync.m_deltaTime), static_cast<float>(m_app.m_avSync.m_demoTime));
}

void DemoStage::AdvanceTo(double demoTime, double frameStep) {
    // The sky is drawn by its update; between the frames that are looked at nothing is drawn.
    SkyboxRenderer* sky = m_app.m_skyboxRenderer;
    m_app.m_skyboxRenderer = nullptr;
    // The 1e-9 absorbs the rounding of the summed steps. From 0, with a step of 1/60 s and a
    // target of 3 - 1/60 s, this runs 179 steps, and RenderFrame then makes the 180th at 3 s. A
    // target already passed runs none.
    while (m_app.m_avSync.m_demoTime + frameStep <= demoTime + 1e-9) {
        Step(frameStep);
    }
    m_app.m_skyboxRenderer = sky;
}

gpu::Image DemoStage::RenderFrame(double frameStep) {
    gpu::Image image;
    GraphicsDevice* graphics = m_app.m_graphics;
    if (graphics == nullptr || graphics->m_swapChain == nullptr) {
        return image;
    }
    graphics->BeginScene();
    // Must follow BeginScene, since the update draws the sky into this frame.
    Step(frameStep);
    m_app.DrawPass(static_cast<float>(m_app.m_avSync.m_deltaTime), static_cast<float>(m_app.m_avSync.m_demoTime));
    graphics->EndScene();
    graphics->m_swapChain->ReadBackPresented(&image);
    return image;
}

bool DemoStage::RestartScenes() {
    ReleaseScenes();
    m_app.m_avSync.m_demoTime = 0.0;
    m_app.m_avSync.m_deltaTime = 0.0;
    return BuildEmergence(&m_app) && BuildAwakening(&m_app);
}

void DemoStage::ReleaseScenes() {
    for (Scene** slot : {&m_app.m_scene01, &m_app.m_scene02}) {
        if (*slot == nullptr) {
            continue;
        }
        // Ships keep their own object alive until their components are released.
        for (const auto& object : (*slot)->m_gameObjects) {
            object->ClearComponents();
        }
        delete *slot;
        *slot = nullptr;
    }
    // Could otherwise still point at a scene deleted above.
    m_app.m_currentScene = nullptr;
}

// The device goes after the stage objects made on it. m_graphics and m_mounted are reset, so the
// destructor does not release them again after an explicit call.
void DemoStage::Release() {
    ReleaseScenes();
    ReleaseStage(ApplicationStageSlots(m_app));
    if (m_app.m_graphics != nullptr) {
        m_app.m_graphics->Release();
        delete m_app.m_graphics;
        m_app.m_graphics = nullptr;
    }
    if (m_mounted) {
        UnmountArchive();
        m_mounted = false;
    }
}

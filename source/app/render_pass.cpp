// The render pass of one frame and the fade schedule of the demo's timeline.
#include "app/render_pass.h"

#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/demo_settings.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "scene/scene.h"

namespace {

bool g_fadeOutStarted = false;
bool g_missingStateReported = false;

// The fade-in runs during the first six seconds; from 51 s the picture fades out once, to black.
void AdvanceFades(FadeOverlay& overlay, float deltaTime, float demoTime) {
    if (demoTime < kFadeInEnd && overlay.m_active) {
        overlay.Update(deltaTime);
    }
    if (demoTime > kFadeOutStart) {
        if (!g_fadeOutStarted) {
            overlay.m_fadeSpeed = kFadeSpeed;
            overlay.m_active = true;
            overlay.m_alpha = 0.0f;
            overlay.m_targetAlpha = 1.0f;
            g_fadeOutStarted = true;
        }
        if (overlay.m_active) {
            overlay.Update(deltaTime);
        }
    }
}

} // namespace

bool FadeOutStarted() {
    return g_fadeOutStarted;
}

void ResetFadeOutLatch() {
    g_fadeOutStarted = false;
}

void SetFadeOutLatch(bool started) {
    g_fadeOutStarted = started;
}

void Application::UpdatePass(float deltaTime, float demoTime) {
    if (m_graphics != nullptr && m_graphics->m_context != nullptr) {
        m_graphics->m_context->OMSetDepthStencilState(nullptr, 0);
    }
    if (m_currentScene == nullptr) {
        return;
    }
    for (const std::shared_ptr<GameObject>& object : m_currentScene->m_gameObjects) {
        object->UpdateComponents(deltaTime, demoTime);
    }
}

void Application::DrawPass(float deltaTime, float demoTime) {
    if (m_currentScene == nullptr) {
        return;
    }
    for (const std::shared_ptr<GameObject>& object : m_currentScene->m_gameObjects) {
        object->DrawComponents(deltaTime, demoTime);
    }
}

void Application::RunUpdatesOnly(float deltaTime, float demoTime, bool countedByOverlay) {
    m_updatesOnly = true;
    if (m_currentScene != nullptr) {
        for (const std::shared_ptr<GameObject>& object : m_currentScene->m_gameObjects) {
            object->UpdateComponents(deltaTime, demoTime);
        }
        for (const std::shared_ptr<GameObject>& object : m_currentScene->m_gameObjects) {
            object->SkipDrawComponents(deltaTime, demoTime);
        }
    }
    m_updatesOnly = false;
    if (countedByOverlay && Settings().showHud && m_hudText != nullptr) {
        m_hudText->AdvanceUnseen(deltaTime);
    }
    if (m_fadeOverlay != nullptr) {
        AdvanceFades(*m_fadeOverlay, deltaTime, demoTime);
    }
}

bool Application::Render(float deltaTime, float demoTime) {
    m_graphics->BeginScene();
    // Every frame starts with the default depth test; a missing no-depth-write state means the sky
    // and the overlay will write depth. Said once: a box every frame would stop the demo.
    if (m_graphics->m_noDepthWriteState == nullptr && !g_missingStateReported) {
        g_missingStateReported = true;
        platform::ShowMessage(nullptr, "m_noDepthWriteState == nullptr", "Error");
    }
    UpdatePass(deltaTime, demoTime);
    DrawPass(deltaTime, demoTime);
    if (Settings().showHud) {
        DrawHudPass(deltaTime, demoTime);
    }
    if (m_fadeOverlay != nullptr) {
        AdvanceFades(*m_fadeOverlay, deltaTime, demoTime);
        if (m_fadeOverlay->m_alpha > 0.0f) {
            m_fadeOverlay->Draw(m_graphics->m_context);
        }
    }
    m_graphics->EndScene();
    return true;
}

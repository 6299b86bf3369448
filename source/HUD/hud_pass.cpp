#include "app/application.h"

#include "HUD/hud_text.h"
#include "app/demo_settings.h"
#include "platform/message_box.h"
#include "render/graphics_device.h"
#include "scene/camera_component.h"
#include "scene/scene.h"

namespace {

// Set once the missing no-depth-write state has been reported: a modal box every frame would
// stop the demo.
bool g_missingDepthStateReported = false;

// The view the overlay is drawn through: the default camera's. The scene's accessors report an
// empty camera slot. Without a default camera (or its lens) there is no view to take; the
// identity stands in.
Float4x4 OverlayView(const Scene& scene) {
    const std::shared_ptr<GameObject> defaultCamera = scene.GetDefaultCamera();
    // Looked up for its report only: whichever camera is active, the overlay keeps the default
    // camera's view, so that the text stays put when another camera is looked through.
    scene.GetActiveCamera();
    if (defaultCamera != nullptr) {
        if (const auto lens = defaultCamera->GetComponent<CameraComponent>()) {
            return lens->m_view;
        }
    }
    return Identity();
}

} // namespace

void ResetOverlayPassReports() {
    g_missingDepthStateReported = false;
}

bool Application::DrawHudPass(float frameTime, float demoTime) {
    if (m_graphics == nullptr || m_graphics->m_context == nullptr || m_currentScene == nullptr) {
        return false;
    }
    const Float4x4 world = m_graphics->m_worldMatrix;
    const Float4x4 ortho = m_graphics->m_orthoMatrix;
    const Float4x4 view = OverlayView(*m_currentScene);
    if (!Settings().showHud) {
        return true;
    }
    // An overlay whose creation failed has nothing complete to draw with.
    if (m_hudText == nullptr || !m_hudText->IsReady()) {
        return false;
    }

    gpu::DeviceContext* context = m_graphics->m_context;
    if (m_graphics->m_noDepthWriteState == nullptr && !g_missingDepthStateReported) {
        g_missingDepthStateReported = true;
        platform::ShowMessage(nullptr, "m_noDepthWriteState == nullptr", "Error");
    }
    context->OMSetDepthStencilState(m_graphics->m_noDepthWriteState, 0);
    const float blendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    context->OMSetBlendState(m_graphics->m_alphaEnabledBlendState, blendFactor, 0xFFFFFFFFu);

    const bool updated = m_hudText->Update(frameTime, demoTime);
    if (updated) {
        m_hudText->Draw(world, view, ortho);
    }
    // Put the states back even when the lines could not be rewritten, so that nothing drawn later
    // (the fade, the next frame's scene) blends or skips depth writes by accident.
    context->OMSetBlendState(m_graphics->m_alphaDisabledBlendState, blendFactor, 0xFFFFFFFFu);
    context->OMSetDepthStencilState(nullptr, 0);
    return updated;
}

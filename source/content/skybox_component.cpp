#include "content/skybox_component.h"

#include "app/application.h"
#include "assets/model.h"
#include "content/tracking_view.h"
#include "platform/message_box.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "render/skybox_renderer.h"
#include "scene/camera_component.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

Float3 LightDirectionFor(Float3 sunPosition, float yaw) {
    const Float4 sun = ToFloat4(sunPosition, 1.0f);
    const Float4 placed = Transform(sun, Translation(sun) * RotY(yaw));
    return -ToFloat3(placed);
}

bool SkyboxComponent::Draw(float, float) { return true; }

Float4x4 SkyboxComponent::GetTrackingView(float deltaTime) {
    Float4 p{0.0f, 0.0f, 0.0f, 1.0f};
    // A missing ship is reported; the gaze then stays straight ahead.
    TrackedShipPosition(m_app, &p);
    m_trackBlend = m_trackBlend + deltaTime * kTrackBlendRate;
    if (m_trackBlend > 1.0f) {
        m_trackBlend = 1.0f;
    }
    const Float4 ahead{0.0f, 0.0f, p.z, 0.0f};
    const Float4 target = ahead + m_trackBlend * (p - ahead);
    return RotY(kTrackingSkyTurn) * ViewFromShipEyeTowards(target);
}

void SkyboxComponent::Update(float deltaTime, float demoTime) {
    if (m_app == nullptr) {
        return;
    }
    GraphicsDevice* graphics = m_app->m_graphics;
    // A frame run through its updates only draws nothing, the sky included.
    const bool drawing = !m_app->m_updatesOnly;
    gpu::DeviceContext* context = graphics != nullptr && drawing ? graphics->m_context : nullptr;
    if (context != nullptr) {
        // Said once per process: the sky is the first object of both scenes, so a modal box every
        // frame would stop the demo.
        static bool missingStateReported = false;
        if (graphics->m_noDepthWriteState == nullptr && !missingStateReported) {
            missingStateReported = true;
            platform::ShowMessage(nullptr, "m_noDepthWriteState == nullptr", "Error");
        }
        // A missing state binds the default one: the sky then writes depth, which costs nothing
        // visible because it is drawn first.
        context->OMSetDepthStencilState(graphics->m_noDepthWriteState, 0);
    }

    Scene* scene = m_app->m_currentScene;
    const std::shared_ptr<GameObject> defaultCamera = scene != nullptr ? scene->GetDefaultCamera() : nullptr;
    const std::shared_ptr<GameObject> activeCamera = scene != nullptr ? scene->GetActiveCamera() : nullptr;
    const auto turn = activeCamera ? activeCamera->GetComponent<TransformComponent>() : nullptr;

    // The camera's view of this frame. When the two camera slots name different objects the view
    // is not recomputed and the active camera's last one is used.
    Float4x4 cameraView = Identity();
    if (const auto camera = activeCamera ? activeCamera->GetComponent<CameraComponent>() : nullptr) {
        if (defaultCamera == activeCamera) {
            camera->UpdateViewMatrix();
        }
        cameraView = camera->m_view;
    }

    Float4x4 skyView = Identity();
    if (scene != nullptr && scene->m_sceneNo == 2) {
        if (demoTime > kTrackingStartTime) {
            skyView = GetTrackingView(deltaTime);
        } else if (demoTime < kTrackingStartTime && turn) {
            skyView = RotY(turn->m_yaw - kSkyYawOffset) * cameraView;
        }
    }
    m_lastSkyView = skyView;
    const Float4x4 projection = graphics != nullptr ? graphics->m_projectionMatrix : Identity();
    if (m_app->m_skyboxRenderer != nullptr && drawing) {
        m_app->m_skyboxRenderer->Draw(skyView, projection);
    }

    // Without a camera turn or a sun the light keeps its last direction.
    if (turn && m_app->m_sunModel != nullptr) {
        const Float3 direction = LightDirectionFor(m_app->m_sunModel->m_position, turn->m_yaw);
        m_app->m_lightDirection = direction;
        if (m_app->m_light != nullptr) {
            m_app->m_light->m_direction = direction;
        }
    }

    if (context != nullptr) {
        context->OMSetDepthStencilState(nullptr, 0);
    }
}

namespace {

struct SkyMoment {
    float trackBlend;
    Float4x4 lastSkyView;
};

} // namespace

std::any SkyboxComponent::SaveMoment() const {
    return SkyMoment{m_trackBlend, m_lastSkyView};
}

void SkyboxComponent::RestoreMoment(const std::any& saved) {
    if (const auto* moment = std::any_cast<SkyMoment>(&saved)) {
        m_trackBlend = moment->trackBlend;
        m_lastSkyView = moment->lastSkyView;
    }
}

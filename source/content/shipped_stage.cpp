#include "content/shipped_stage.h"

#include "app/application.h"
#include "app/render_pass.h"
#include "assets/model.h"
#include "render/fade_overlay.h"
#include "render/light_shader.h"

namespace {

struct StageModelSlot {
    Model* Application::*slot;
    const StageModel* model;
};

// The application's four model slots and what goes into each, in the order they are loaded.
constexpr StageModelSlot kStageModelSlots[] = {
    {&Application::m_marsModel, &kStageMars},
    {&Application::m_plutoModel, &kStagePluto},
    {&Application::m_sunModel, &kStageSun},
    {&Application::m_spaceshipModel, &kStageSpaceship},
};

} // namespace

void PlaceStageModel(Model& model, const StageModel& stage) {
    model.m_position = stage.position;
    model.m_scale = stage.scale;
}

bool LoadStageModel(Model& model, const StageModel& stage, gpu::Device* device, gpu::DeviceContext* context) {
    return stage.geometry == nullptr || model.Load(device, context, stage.geometry, stage.texture);
}

bool CreateStageModels(Application& application, gpu::Device* device, gpu::DeviceContext* context) {
    // Every slot is filled before any file is read, so that a failed load leaves each model for the
    // shutdown to release.
    for (const StageModelSlot& entry : kStageModelSlots) {
        auto* model = new Model();
        PlaceStageModel(*model, *entry.model);
        application.*entry.slot = model;
    }
    for (const StageModelSlot& entry : kStageModelSlots) {
        if (!LoadStageModel(*(application.*entry.slot), *entry.model, device, context)) {
            return false;
        }
    }
    return true;
}

Light StageLight() {
    Light light;
    light.m_ambientColor = {0.3f, 0.3f, 0.3f, 1.0f};
    light.m_diffuseColor = {1.0f, 1.0f, 1.0f, 1.0f};
    light.m_direction = {-0.5f, 0.025f, -1.0f};
    light.m_specularColor = {0.5f, 0.5f, 0.5f, 1.0f};
    light.m_specularPower = 32.0f;
    return light;
}

void StartStageFadeIn(FadeOverlay& overlay) {
    overlay.m_fadeSpeed = kFadeSpeed;
    overlay.m_active = true;
    overlay.m_alpha = 1.0f;
    overlay.m_targetAlpha = 0.0f;
}

/*
 * Builds, checks and releases the models, light shader, light and sky renderer that the scenes are
 * drawn with. Everything is written through StageSlots, whose references lead to the owner's own
 * pointers, so a build that stops early leaves its finished parts where ReleaseStage can find
 * them. BuildStage reports only failures that stop it; BuildStageOrExplain wraps it, turns
 * exceptions into text and also checks the two parts that may be missing after a completed build.
 */
#include "content/shipped_stage.h"

#include "app/application.h"
#include "app/render_pass.h"
#include "app/startup_timeline.h"
#include "assets/dds_texture.h"
#include "assets/model.h"
#include "platform/message_box.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "render/skybox_renderer.h"

#include <array>
#include <exception>
#include <physfs.h>
#include <utility>

namespace {

// Takes the pointer by reference so that the owner's slot itself becomes null, which makes a
// second call do nothing.
template <class T>
void ReleaseAndDelete(T*& object) {
    if (object != nullptr) {
        object->Release();
        delete object;
        object = nullptr;
    }
}

// The four model slots and what goes into each, in the order they are loaded.
std::array<std::pair<Model**, const StageModel*>, 4> ModelSlots(const StageSlots& slots) {
    // The members are references, so these are the addresses of the owner's pointers and writing
    // through them works although `slots` is const.
    return {{{&slots.mars, &kStageMars},
             {&slots.pluto, &kStagePluto},
             {&slots.sun, &kStageSun},
             {&slots.spaceship, &kStageSpaceship}}};
}

// Creates the four models, placed, then loads the drawn ones in the table's order; false at the
// first that cannot be loaded (the rest stay empty, for the owner to release).
bool CreateStageModels(const StageSlots& slots, gpu::Device* device, gpu::DeviceContext* context) {
    // Every slot is filled before any file is read, so that a failed load leaves each model for the
    // owner to release.
    for (auto [slot, stage] : ModelSlots(slots)) {
        *slot = new Model();
        PlaceStageModel(**slot, *stage);
    }
    for (auto [slot, stage] : ModelSlots(slots)) {
        if (!LoadStageModel(**slot, *stage, device, context)) {
            return false;
        }
    }
    return true;
}

} // namespace

void PlaceStageModel(Model& model, const StageModel& stage) {
    model.m_position = stage.position;
    model.m_scale = stage.scale;
}

bool LoadStageModel(Model& model, const StageModel& stage, gpu::Device* device, gpu::DeviceContext* context) {
    // The null test comes first, so a body without files, such as the sun, succeeds without
    // touching the device or context.
    return stage.geometry == nullptr || model.Load(device, context, stage.geometry, stage.texture);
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

StageSlots ApplicationStageSlots(Application& application) {
    return {application.m_marsModel,      application.m_plutoModel,  application.m_sunModel,
            application.m_spaceshipModel, application.m_lightShader, application.m_light,
            application.m_skyboxRenderer};
}

// The slots should be empty on entry, because each is overwritten without releasing what it held.
StageFailure BuildStage(GraphicsDevice& graphics, const StageSlots& slots, DdsFileAhead& skyFile) {
    gpu::Device* device = graphics.m_device;
    gpu::DeviceContext* context = graphics.m_context;
    if (!CreateStageModels(slots, device, context)) {
        return StageFailure::Model;
    }
    MarkStartupStep(StartupStep::Models);

    // Stored before Create runs, so a shader that fails to be created is still in its slot for the
    // owner to release.
    slots.lightShader = new LightShader();
    if (!slots.lightShader->Create(device)) {
        return StageFailure::LightShader;
    }
    MarkStartupStep(StartupStep::LightShader);
    slots.light = new Light(StageLight());

    if (gpu::Failed(device->CreateDepthStencilState(NoDepthWriteDesc(), &graphics.m_noDepthWriteState))) {
        platform::ShowMessage(nullptr, "Failed to create noDepthWriteState!", "Error");
    }

    if (PHYSFS_exists(platform::Utf16ToUtf8(kStageSkyCubeMapPath).c_str()) == 0) {
        return StageFailure::NoCubeMap;
    }
    // The sky reports nothing of its own: a sky that cannot draw leaves the background black.
    slots.sky = SkyboxRenderer::Create(device, context);
    MarkStartupStep(StartupStep::SkyShaders);
    // The outcome is not examined here, so None can be returned while the sky has no cube view.
    slots.sky->LoadCubeMap(skyFile);
    MarkStartupStep(StartupStep::SkyCube);
    return StageFailure::None;
}

std::string BuildStageOrExplain(GraphicsDevice& graphics, const StageSlots& slots) {
    try {
        // Constructed inside the try block, so an exception thrown while opening the file is also
        // returned as text. After any failure the caller still has to release the slots.
        DdsFileAhead skyFile(kStageSkyCubeMapPath);
        switch (BuildStage(graphics, slots, skyFile)) {
        case StageFailure::None:
            break;
        case StageFailure::Model:
            return "a model could not be loaded";
        case StageFailure::LightShader:
            return "the light shader could not be created";
        case StageFailure::NoCubeMap:
            return "the archive holds no sky cube map";
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    if (graphics.m_noDepthWriteState == nullptr) {
        return "no depth state without writes";
    }
    // Only a build that returned None gets this far, so BuildStage has already filled and used
    // slots.sky.
    if (slots.sky->m_cubeView == nullptr) {
        return "the sky's cube map could not be loaded";
    }
    return {};
}

// The light is deleted directly and its slot cleared by hand, while the other parts need Release
// before delete. The depth state made by BuildStage belongs to the graphics device and is not
// released here.
void ReleaseStage(const StageSlots& slots) {
    ReleaseAndDelete(slots.sky);
    ReleaseAndDelete(slots.lightShader);
    delete slots.light;
    slots.light = nullptr;
    for (auto [slot, stage] : ModelSlots(slots)) {
        ReleaseAndDelete(*slot);
    }
}

void StartStageFadeIn(FadeOverlay& overlay) {
    overlay.m_fadeSpeed = kFadeSpeed;
    overlay.m_active = true;
    overlay.m_alpha = 1.0f;
    overlay.m_targetAlpha = 0.0f;
}

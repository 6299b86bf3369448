/*
 * Turns a model and its matrices into a single lit draw, and finds the eye position its highlights
 * need. The caller chooses world, view and eye; projection, light and shader are read from the
 * application on each call. Neither function keeps state of its own.
 */
#include "content/lit_model_draw.h"

#include "app/application.h"
#include "assets/model.h"
#include "assets/texture.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

#include <cstdint>

bool DrawLitModel(const Application& app, Model* model, Float4x4 world, Float4x4 view, Float3 cameraPosition) {
    GraphicsDevice* graphics = app.m_graphics;
    LightShader* shader = app.m_lightShader;
    const Light* light = app.m_light;
    // Checked before the context is touched, so this false leaves nothing bound. Ruling out counts
    // below 1 also keeps the unsigned cast at the draw from turning -1 into 4294967295.
    if (graphics == nullptr || graphics->m_context == nullptr || shader == nullptr || light == nullptr ||
        model == nullptr || model->m_vertexBuffer == nullptr || model->m_indexCount <= 0) {
        return false;
    }
    gpu::DeviceContext* context = graphics->m_context;
    model->Bind(context);
    Float4x4 projection = graphics->m_projectionMatrix;
    gpu::ShaderResourceView* texture = model->m_texture != nullptr ? model->m_texture->m_shaderView : nullptr;
    // A refusal skips the draw, but the model's buffers stay bound.
    if (!shader->SetParameters(context, world, view, projection, texture, light->m_direction, light->m_ambientColor,
                               light->m_diffuseColor, cameraPosition, light->m_specularColor,
                               light->m_specularPower)) {
        return false;
    }
    shader->Draw(context, static_cast<std::uint32_t>(model->m_indexCount));
    return true;
}

Float3 ActiveCameraPosition(const Application& app) {
    const Scene* scene = app.m_currentScene;
    const std::shared_ptr<GameObject> camera = scene != nullptr ? scene->GetActiveCamera() : nullptr;
    // A camera without a transform component also ends at the fallback below.
    if (const auto transform = camera ? camera->GetComponent<TransformComponent>() : nullptr) {
        return ToFloat3(transform->m_position);
    }
    return ToFloat3(app.m_cameraPosition);
}

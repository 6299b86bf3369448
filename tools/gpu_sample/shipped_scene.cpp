/*
 * Loads the demo's stage from a packed archive and draws its bodies and sky. Create must succeed
 * before any draw, because the draw methods use the device and stage pointers it stores without
 * checking them. DrawMainScene sets the light, draws the sky, then passes each body's world matrix
 * to DrawModel, while the free functions below build those matrices. They multiply left to right,
 * so the leftmost transform reaches the vertex first.
 */
#include "shipped_scene.h"

#include "archive/archive.h"
#include "assets/texture.h"
#include "content/shipped_stage.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <span>

// Also cleans up after a Create that stopped halfway. The stage goes before the archive is
// unmounted, and m_archive's bytes outlive both, since members are destroyed after this body.
ShippedScene::~ShippedScene() {
    ReleaseStage(Slots());
    if (m_mounted) {
        UnmountArchive();
    }
}

bool ShippedScene::Create(GraphicsDevice& graphics, const std::string& archivePath, std::string& error) {
    m_graphics = &graphics;
    std::ifstream file(archivePath, std::ios::binary);
    m_archive.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as zero bytes, so it ends here just like an empty one.
    if (m_archive.empty()) {
        error = "no archive at " + archivePath;
        return false;
    }
    if (!MountArchiveBytes(std::as_bytes(std::span(m_archive.data(), m_archive.size())))) {
        error = archivePath + " cannot be mounted";
        return false;
    }
    // Set before the stage is built, so the destructor unmounts even if building fails.
    m_mounted = true;

    error = BuildStageOrExplain(graphics, Slots());
    return error.empty();
}

void ShippedScene::DrawSky(const Float4x4& view, const Float4x4& projection) {
    m_graphics->m_context->OMSetDepthStencilState(m_graphics->m_noDepthWriteState, 0);
    m_sky->Draw(view, projection);
    m_graphics->m_context->OMSetDepthStencilState(nullptr, 0);
}

bool ShippedScene::DrawModel(Model& model, const Float4x4& world, const Float4x4& view, Float3 cameraPosition) {
    gpu::DeviceContext* context = m_graphics->m_context;
    Float4x4 worldCopy = world;
    Float4x4 viewCopy = view;
    Float4x4 projection = m_graphics->m_projectionMatrix;
    model.Bind(context);
    if (!m_lightShader->SetParameters(context, worldCopy, viewCopy, projection, model.m_texture->m_shaderView,
                                      m_light->m_direction, m_light->m_ambientColor, m_light->m_diffuseColor,
                                      cameraPosition, m_light->m_specularColor, m_light->m_specularPower)) {
        return false;
    }
    m_lightShader->Draw(context, static_cast<std::uint32_t>(model.m_indexCount));
    return true;
}

bool ShippedScene::DrawMainScene(bool issueDraws) {
    // Light and poses of a moment late in the demo, the camera turned so that the sun lights the
    // bodies from the front left; the ships strung across the view about 17 units from their eye,
    // turned and rolled differently.
    m_light->m_direction = ShippedLightDirection(-3.4557519f);
    const Float4x4 planet = PlanetWorld(0.3f, {-2.0f, -4.0f, 100.0f}, 30.0f);
    const Float4x4 moon = MoonWorld(planet, 2.6f);
    const Float3 camera = {0.0f, 0.0f, -1.0f};
    auto draw = [&](Model& model, const Float4x4& world, const Float4x4& view) {
        // The count lives in the shared model, so it is put back even when DrawModel fails.
        const std::int32_t count = model.m_indexCount;
        if (!issueDraws) {
            model.m_indexCount = 0;
        }
        const bool ok = DrawModel(model, world, view, camera);
        model.m_indexCount = count;
        return ok;
    };

    gpu::VertexShader* skyShader = m_sky->m_vertexShader;
    if (!issueDraws) {
        m_sky->m_vertexShader = nullptr;
    }
    DrawSky(Identity());
    m_sky->m_vertexShader = skyShader;

    // The first failure short-circuits every later draw.
    bool ok = draw(*m_mars, planet, Identity()) && draw(*m_pluto, moon, Identity());
    const Float4x4 shipView = ShipView();
    for (int i = 0; i < 6; ++i) {
        const auto n = static_cast<float>(i);
        // x runs from -7.8 to 7.9 while y alternates between 2.2 and -1.96.
        const Float3 position = {-7.8f + 3.14f * n, i % 2 == 0 ? 2.2f : -1.96f, 14.2f};
        ok = ok && draw(*m_spaceship, ShipWorld(position, 1.2f + 0.6f * n, 0.3f * n), shipView);
    }
    return ok;
}

// Turns the sun's position by the yaw and scales it by -2, so the result is not unit length. With
// the sun at (1, -0.025, 1), yaw 0 gives (-2, 0.05, -2).
Float3 ShippedLightDirection(float cameraYaw) {
    const Float3 sun = kStageSun.position;
    const float c = std::cos(cameraYaw);
    const float s = std::sin(cameraYaw);
    return {-2.0f * (sun.x * c + sun.z * s), -2.0f * sun.y, -2.0f * (sun.z * c - sun.x * s)};
}

Float4x4 PlanetWorld(float spin, Float3 position, float scale) {
    return Scale({scale, scale, scale, 1.0f}) * RotY(spin) * Translation(ToFloat4(position, 1.0f));
}

Float4x4 MoonWorld(const Float4x4& planetWorld, float angle) {
    // The offset precedes the planet's matrix and is scaled by it: at planet scale 30 the moon
    // sits 30 units from the centre with scale 7.5.
    return Scale({0.25f, 0.25f, 0.25f, 1.0f}) * Translation({1.0f, 0.0f, 0.0f, 1.0f}) * RotY(angle) * planetWorld;
}

Float4x4 ShipWorld(Float3 position, float yaw, float roll) {
    const Float4x4 rolled = MatrixFromQuaternion(QuaternionRotationAxis({0.0f, 0.0f, 1.0f, 0.0f}, roll));
    // Roll comes before yaw, so it turns about the ship's own z axis.
    return Scale({0.25f, 0.25f, 0.25f, 1.0f}) * rolled * RotY(yaw) * Translation(ToFloat4(position, 1.0f));
}

Float4x4 ShipView(Float3 target) {
    const Float4 eye = {0.0f, 0.0f, -3.0f, 1.0f};
    // Both w are 1, so the difference is a direction with w 0. The target must differ from the
    // eye, or that direction is zero.
    return LookToLH(eye, ToFloat4(target, 1.0f) - eye, {0.0f, 1.0f, 0.0f, 0.0f});
}

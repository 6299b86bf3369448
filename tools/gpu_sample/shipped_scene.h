#pragma once

#include "assets/model.h"
#include "content/shipped_stage.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "render/skybox_renderer.h"
#include "scene/math.h"

#include <string>

// The demo's shipped content on a graphics device, for previews and benchmarks: the shipped stage
// (content/shipped_stage.h: the models, the light, the light shader and the sky with its cube
// map) built as the start-up builds it, from the packed archive file. Drawn the way the demo's
// components draw them.
class ShippedScene {
public:
    ShippedScene() = default;
    ~ShippedScene();
    ShippedScene(const ShippedScene&) = delete;
    ShippedScene& operator=(const ShippedScene&) = delete;

    // Mounts the archive file (e.g. build/orvane-alpha.zip) and loads everything. False, with the
    // reason in `error`, when something is missing or cannot be made.
    bool Create(GraphicsDevice& graphics, const std::string& archivePath, std::string& error);

    // The sky seen with `view` and `projection`, then the default depth state back, as the
    // sky-box component leaves it (the sky's rasterizer state stays bound).
    void DrawSky(const Float4x4& view, const Float4x4& projection);
    void DrawSky(const Float4x4& view) { DrawSky(view, m_graphics->m_projectionMatrix); }

    // One model through the light shader with the device's projection, the light of m_light and
    // the camera position used for the highlight.
    bool DrawModel(Model& model, const Float4x4& world, const Float4x4& view, Float3 cameraPosition);

    // One frame of the main scene with every body in view: the sky, the planet, its moon and six
    // spaceships, each drawn as its component draws it. With `issueDraws` false the same calls run
    // with nothing for the driver to draw (no indices, no sky shader), which leaves the cost of
    // our own code.
    bool DrawMainScene(bool issueDraws = true);

    // Filled by Create (what it made stays for the destructor also when it fails).
    Model* m_mars = nullptr;
    Model* m_pluto = nullptr;
    Model* m_sun = nullptr;
    Model* m_spaceship = nullptr;
    Light* m_light = nullptr;
    LightShader* m_lightShader = nullptr;
    SkyboxRenderer* m_sky = nullptr;

private:
    StageSlots Slots() { return {m_mars, m_pluto, m_sun, m_spaceship, m_lightShader, m_light, m_sky}; }

    GraphicsDevice* m_graphics = nullptr;
    std::string m_archive;
    bool m_mounted = false;
};

// The light direction the sky-box component derives each frame from the sun's placement
// (1, -0.025, 1) and the camera's yaw.
Float3 ShippedLightDirection(float cameraYaw);

// The planet's world matrix: its scale, turned by `spin` about y, at `position`.
Float4x4 PlanetWorld(float spin, Float3 position, float scale);
// The moon's, beside the planet at the angle `angle` and turning with it.
Float4x4 MoonWorld(const Float4x4& planetWorld, float angle);
// A spaceship's: scale 0.25, rolled by `roll` about its length, turned by `yaw` about y, at
// `position` (its nose points along -z before the turn).
Float4x4 ShipWorld(Float3 position, float yaw, float roll);
// The view the ships and the tracking shots use: an eye at (0, 0, -3) looking at `target`.
Float4x4 ShipView(Float3 target = {0.0f, 0.0f, 0.0f});

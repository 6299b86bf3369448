#pragma once

#include "scene/component.h"
#include "scene/math.h"

class Application;

// Draws the star field behind everything and keeps the light in step with the camera. It does its
// work in the update pass, so the sky is drawn before any object: each frame it picks the sky's
// view (fixed in scene 1; in scene 2 turned with the camera's yaw, then swinging towards the
// tracked ship after 44 s), draws the sky without writing depth and sets the light direction.
class SkyboxComponent : public DrawComponent {
public:
    // Radians the sky is turned by on top of the camera's yaw before 44 s: which part of the star
    // field the opening looks at.
    static constexpr float kSkyYawOffset = 1.1f;
    // The sky's fixed turn while it follows the tracked ship (100 degrees).
    static constexpr float kTrackingSkyTurn = 1.7453293f;
    // Growth of m_trackBlend per second of demo time.
    static constexpr float kTrackBlendRate = 0.25f;

    explicit SkyboxComponent(Application* app) : m_app(app) {}

    void Update(float deltaTime, float demoTime) override;
    // The sky is drawn by Update; nothing to do here.
    bool Draw(float deltaTime, float demoTime) override;
    ComponentKind Kind() const override { return ComponentKind::Skybox; }
    std::any SaveMoment() const override;
    void RestoreMoment(const std::any& saved) override;

    // The sky's view while it follows the tracked ship: advances m_trackBlend by `deltaTime` and
    // looks from (0, 0, -3) towards a point that moves linearly from straight ahead at the ship's
    // depth onto the ship, turned by the fixed 100 degrees.
    Float4x4 GetTrackingView(float deltaTime);

    // The view the sky was last drawn with (for tests and tools; not read by the demo).
    Float4x4 m_lastSkyView = Identity();

    Application* m_app;
    // Progress 0 to 1 of the turn towards the tracked ship; only grows.
    float m_trackBlend = 0.0f;
};

// The direction the light travels in for a sun at `sunPosition` seen with the camera turned by
// `yaw`: the negated sun point placed by Translation(sun) * RotY(yaw).
Float3 LightDirectionFor(Float3 sunPosition, float yaw);

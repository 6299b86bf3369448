#pragma once

#include "scene/component.h"
#include "scene/math.h"

class Application;

// The planet of the main scene: turns about its vertical axis over the whole demo, rises from far
// below into view between 4.25 s and 9.25 s and, from 11 s on, has its small moon beside it. Both
// are drawn with the light. Everything goes through the current scene's planet slot.
class MarsComponent : public DrawComponent {
public:
    // The rise: from kRiseStartTime on, over kRiseSeconds, from kRiseFrom units below the scripted
    // height, kRiseTravel units up (to kRiseFrom + kRiseTravel).
    static constexpr float kRiseStartTime = 4.25f;
    static constexpr float kRiseSeconds = 5.0f;
    static constexpr float kRiseFrom = -200.0f;
    static constexpr float kRiseTravel = 196.0f;
    // The moon appears once the clock is past this time.
    static constexpr double kMoonTime = 11.0;
    // Degrees of spin at demo time 0 and per second.
    static constexpr float kSpinAtStart = 140.0f;
    static constexpr float kSpinRate = -20.0f;
    // The moon's angle from the planet's +x axis, before the planet's own turn (-25 degrees).
    static constexpr float kMoonAngle = -0.43633232f;

    MarsComponent(Application* app, float yOffset) : m_app(app), m_yOffset(yOffset) {}

    // Sets the planet's spin for `demoTime`.
    void Update(float deltaTime, float demoTime) override;
    // Draws the planet and, after 11 s, the moon. False when nothing could be drawn or the shader
    // refused its parameters (for the moon: after the planet was drawn).
    bool Draw(float deltaTime, float demoTime) override;
    ComponentKind Kind() const override { return ComponentKind::Mars; }
    std::any SaveMoment() const override { return m_yOffset; }
    void RestoreMoment(const std::any& saved) override;
    void SkipDraw(float deltaTime, float demoTime) override;

    // The tracking view of the main scene after 44 s (the ships' one).
    Float4x4 GetTrackingView() const;

    Application* m_app;
    // Vertical offset from the scripted height, recomputed by every Draw.
    float m_yOffset;
};

// The planet's offset below its scripted height at `demoTime`: -200 until 4.25 s, easing in and
// out up to -4 at 9.25 s, -4 from then on.
float PlanetRiseOffset(float demoTime);

// The planet's spin angle in radians at `demoTime`: 140 degrees at 0, -20 degrees per second.
float PlanetSpin(float demoTime);

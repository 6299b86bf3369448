#pragma once

#include "content/spline.h"
#include "scene/component.h"
#include "scene/math.h"

#include <memory>

class Application;
class GameObject;
class Scene;
class TransformComponent;

// Flies one spaceship along its spline: from the spline's start time on it advances a quarter of
// a segment per second, places the ship on the curve and turns it nose first along the curve.
// When drawn it adds the spline's roll manoeuvre and draws the spaceship model with the light.
class SpaceshipComponent : public DrawComponent {
public:
    // Segments flown per second of demo time.
    static constexpr float kSegmentsPerSecond = 0.25f;
    // How far ahead along the path (in segments) the ship looks.
    static constexpr float kLookAhead = 0.1f;
    // Closer than this (world units) the look-ahead point gives no usable heading, as at the end
    // of the path; the ship then keeps the heading it had.
    static constexpr float kMinimumLookDistance = 1e-3f;

    // Keeps `gameObject` and its transform, and puts the ship at `startPosition` (w = 1). A scene
    // without an active camera is reported.
    SpaceshipComponent(Application* app, std::shared_ptr<GameObject> gameObject, Scene* scene, Float3 startPosition);
    ~SpaceshipComponent() override;

    void Update(float deltaTime, float demoTime) override;
    // False when nothing could be drawn (no path, no transform, no shader or model, or the shader
    // refused its parameters).
    bool Draw(float deltaTime, float demoTime) override;
    ComponentKind Kind() const override { return ComponentKind::Spaceship; }
    std::any SaveMoment() const override;
    void RestoreMoment(const std::any& saved) override;

    // The view of the main scene after 44 s: swings from straight ahead onto "Spaceship 02".
    Float4x4 GetTrackingView() const;

    // The ship's world matrix at `demoTime`: its scale, the roll, the heading, its position.
    Float4x4 WorldMatrix(float demoTime) const;

    // The path; the component owns it, so the path lives exactly as long as the ship that flies it.
    std::unique_ptr<Spline> m_spline;
    Application* m_app;
    Scene* m_scene;
    std::shared_ptr<TransformComponent> m_transform;
    // Path parameter in segments; grows past the end of the path (the ship then stays at its end).
    float m_t = 0.0f;
    Float3 m_position;
    Float3 m_lookAt;
    Float3 m_startPosition;
    std::shared_ptr<GameObject> m_gameObject;
};

// The roll about the ship's own z axis at `demoTime`, as a quaternion: the spline's resting roll
// before its roll start time, then over its roll duration (smootherstep-eased) either one full
// turn or the blend from its roll-from to its roll-to orientation, held at the end.
Float4 RollQuaternion(const Spline& spline, float demoTime);

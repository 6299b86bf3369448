#pragma once

#include "scene/component.h"
#include "scene/math.h"

class Application;

// Where an object is, how large and how it is turned. Behaviours read and write these fields of
// other objects' transforms directly.
class TransformComponent : public Component {
public:
    explicit TransformComponent(Application* app) : m_app(app) {}

    // Nothing to do each frame: the transform is moved by other components.
    void Update(float deltaTime, float demoTime) override;
    ComponentKind Kind() const override { return ComponentKind::Transform; }
    std::any SaveMoment() const override;
    void RestoreMoment(const std::any& saved) override;

    // Turn about the vertical axis in radians (the camera's animated turn, the planet's heading).
    float m_yaw = 0.0f;
    // Spin angle in radians, written by the planet behaviour.
    float m_spin = 0.0f;
    Float4 m_scale;
    // Pitch, yaw and roll in degrees on a camera; a unit quaternion on a spaceship.
    Float4 m_rotation;
    // World position; w is 1 wherever a position is set.
    Float4 m_position;
    Application* m_app;
};

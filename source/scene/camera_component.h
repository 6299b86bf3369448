#pragma once

#include "scene/component.h"
#include "scene/math.h"

class Application;

// The lens of a camera object and the view matrix everything in the scene is drawn with. In the
// main scene it also turns the scene's yaw slowly during the first 44 seconds.
class CameraComponent : public Component {
public:
    explicit CameraComponent(Application* app, float fieldOfView = 0.0f, float nearPlane = 0.0f, float farPlane = 0.0f)
        : m_fieldOfView(fieldOfView), m_nearPlane(nearPlane), m_farPlane(farPlane), m_app(app) {}

    // The automatic turn: in scene 2, unless the camera is steered by hand, sets the active camera's
    // yaw to -4.5 degrees per second of demo time until 44 s.
    void Update(float deltaTime, float demoTime) override;
    ComponentKind Kind() const override { return ComponentKind::Camera; }
    std::any SaveMoment() const override { return m_view; }
    void RestoreMoment(const std::any& saved) override;

    // Recomputes m_view from the current scene's default camera position and active camera
    // rotation, and stores the eye in the Application's camera position. When a camera slot or its
    // transform is missing (reported by the scene) the last view is kept.
    void UpdateViewMatrix();

    // Degrees; near and far plane distances. Drawing uses the device's projection instead.
    float m_fieldOfView;
    float m_nearPlane;
    float m_farPlane;
    // The identity until the first UpdateViewMatrix.
    Float4x4 m_view = Identity();
    Application* m_app;
};

// The demo time at which the automatic turn stops and keeps its last value.
inline constexpr float kCameraTurnEndTime = 44.0f;
// Degrees per second of demo time of the automatic turn (to the left).
inline constexpr float kCameraTurnRate = 4.5f;

/*
 * Turns the active camera with demo time and builds the view matrix from two camera slots: the
 * default camera gives the eye position, the active camera the rotation. Update writes the
 * transform's m_yaw, whereas UpdateViewMatrix reads m_rotation and m_position.
 */
#include "scene/camera_component.h"

#include "app/application.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

namespace {

// The transform of a camera slot's object; empty when the slot (reported by the scene) or the
// transform is missing.
std::shared_ptr<TransformComponent> TransformOf(const std::shared_ptr<GameObject>& object) {
    return object ? object->GetComponent<TransformComponent>() : nullptr;
}

} // namespace

void CameraComponent::Update(float, float demoTime) {
    Scene* scene = m_app != nullptr ? m_app->m_currentScene : nullptr;
    if (scene == nullptr || scene->m_sceneNo != 2 || m_app->m_manualCamera) {
        return;
    }
    // Written as "not below" so that a NaN time stops the turn as well.
    if (!(demoTime < kCameraTurnEndTime)) {
        return;
    }
    // Computed from the absolute time, not accumulated, so the frame rate has no influence: at 10
    // s it is -45 degrees, about -0.785. The yaw is stored in radians, while m_rotation below is
    // in degrees.
    const float angle = (0.0f - demoTime * kCameraTurnRate) * kDegreesToRadians;
    if (const auto transform = TransformOf(scene->GetActiveCamera())) {
        transform->m_yaw = angle;
    }
}

void CameraComponent::UpdateViewMatrix() {
    Scene* scene = m_app != nullptr ? m_app->m_currentScene : nullptr;
    if (scene == nullptr) {
        return;
    }
    const auto eyeTransform = TransformOf(scene->GetDefaultCamera());
    if (eyeTransform) {
        // Stored even when the active camera turns out to be missing and m_view is kept.
        m_app->m_cameraPosition = eyeTransform->m_position;
    }
    const auto turnTransform = TransformOf(scene->GetActiveCamera());
    if (!eyeTransform || !turnTransform) {
        return;
    }
    const Float4 eye = eyeTransform->m_position;
    const Float4 r = turnTransform->m_rotation;
    const Float4 q = QuaternionFromEuler(r.x * kDegreesToRadians, r.y * kDegreesToRadians, r.z * kDegreesToRadians);
    const Float4 forward = RotateVector({0.0f, 0.0f, 1.0f, 0.0f}, q);
    const Float4 up = RotateVector({0.0f, 1.0f, 0.0f, 0.0f}, q);
    const Float4 target = eye + forward;
    m_view = LookToLH(eye, target - eye, up);
}

void CameraComponent::RestoreMoment(const std::any& saved) {
    // The pointer form of any_cast gives null for an empty or differently typed value, which
    // leaves m_view unchanged instead of throwing.
    if (const auto* view = std::any_cast<Float4x4>(&saved)) {
        m_view = *view;
    }
}

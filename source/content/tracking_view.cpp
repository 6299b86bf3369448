/*
 * Builds the upright views from the ships' common eye point and decides when the tracking applies;
 * the ship's position is read anew on each call, so the view follows a moving ship.
 */
#include "content/tracking_view.h"

#include "app/application.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

bool TrackingViewActive(const Application* app, float demoTime) {
    const Scene* scene = app != nullptr ? app->m_currentScene : nullptr;
    return scene != nullptr && scene->m_sceneNo == 2 && demoTime > kTrackingStartTime;
}

Float4x4 ShipForwardView() {
    return LookToLH(kShipViewEye, {0.0f, 0.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
}

Float4x4 ViewFromShipEyeTowards(Float4 target) {
    return LookToLH(kShipViewEye, target - kShipViewEye, {0.0f, 1.0f, 0.0f, 0.0f});
}

bool TrackedShipPosition(const Application* app, Float4* position) {
    const Scene* scene = app != nullptr ? app->m_currentScene : nullptr;
    if (scene == nullptr) {
        return false;
    }
    const std::shared_ptr<GameObject> ship = scene->GetSpaceship(kTrackedShipSlot);
    const auto transform = ship ? ship->GetComponent<TransformComponent>() : nullptr;
    if (!transform) {
        return false;
    }
    *position = transform->m_position;
    return true;
}

Float4x4 ShipTrackingView(const Application* app) {
    Float4 p;
    if (!TrackedShipPosition(app, &p)) {
        return ShipForwardView();
    }
    const float demoTime = static_cast<float>(app->m_avSync.m_demoTime);
    // At 46.5 s, c is 2.5 / 5 = 0.5, and the clamp holds the gaze on the ship from 49 s on.
    const float c = Clamp((demoTime - kTrackingStartTime) / kTrackingSwingSeconds, 0.0f, 1.0f);
    const float s = Smoothstep(c);
    // Starting at the ship's own depth makes the target slide only sideways and up or down: for a
    // ship at (4, 2, 10), s = 0.5 gives (2, 1, 10).
    const Float4 ahead{0.0f, 0.0f, p.z, 0.0f};
    const Float4 target = ahead + s * (p - ahead);
    return ViewFromShipEyeTowards(target);
}

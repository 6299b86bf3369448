/*
 * Computes the planet's spin and rise from the demo time and draws it, with the moon attached to
 * its world matrix. Update writes the spin into the planet's transform and Draw reads it back, so
 * Update has to run first in a frame. The rise stays in m_yOffset and is added only while the
 * world matrix is built, which leaves the scripted position untouched.
 */
#include "content/mars_component.h"

#include "app/application.h"
#include "assets/model.h"
#include "content/lit_model_draw.h"
#include "content/tracking_view.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

#include <cmath>

namespace {

std::shared_ptr<TransformComponent> PlanetTransform(const Application* app) {
    const Scene* scene = app != nullptr ? app->m_currentScene : nullptr;
    const std::shared_ptr<GameObject> planet = scene != nullptr ? scene->GetMars() : nullptr;
    return planet ? planet->GetComponent<TransformComponent>() : nullptr;
}

} // namespace

// Half a sine wave, from -90 to +90 degrees: at 6.75 s c is 0.5, the sine is 0 and the offset is
// 196 / 2 - 200 = -102. The negated test also gives a NaN time the starting offset.
float PlanetRiseOffset(float demoTime) {
    if (!(demoTime > MarsComponent::kRiseStartTime)) {
        return MarsComponent::kRiseFrom;
    }
    const float c = Clamp((demoTime - MarsComponent::kRiseStartTime) / MarsComponent::kRiseSeconds, 0.0f, 1.0f);
    return (std::sin(c * kPi - 0.5f * kPi) + 1.0f) * MarsComponent::kRiseTravel * 0.5f + MarsComponent::kRiseFrom;
}

float PlanetSpin(float demoTime) {
    return (MarsComponent::kSpinAtStart + demoTime * MarsComponent::kSpinRate) * kDegreesToRadians;
}

void MarsComponent::Update(float, float demoTime) {
    if (const auto transform = PlanetTransform(m_app)) {
        transform->m_spin = PlanetSpin(demoTime);
    }
}

Float4x4 MarsComponent::GetTrackingView() const { return ShipTrackingView(m_app); }

bool MarsComponent::Draw(float, float demoTime) {
    m_yOffset = PlanetRiseOffset(demoTime);
    const auto transform = PlanetTransform(m_app);
    // A transform is found only through a non-null m_app, which the dereferences below rely on.
    if (!transform) {
        return false;
    }
    const Float4 p = transform->m_position;
    const Float4x4 world = Scale(transform->m_scale) * RotY(transform->m_spin) *
                           Translation({p.x, p.y + m_yOffset, p.z, 1.0f});
    const Float4x4 view = TrackingViewActive(m_app, demoTime) ? GetTrackingView() : Identity();
    const Float3 eye = ActiveCameraPosition(*m_app);
    if (!DrawLitModel(*m_app, m_app->m_marsModel, world, view, eye)) {
        return false;
    }
    // The clock's own double time: the moon must not appear at exactly 11 s even when the float
    // argument rounds up past it.
    if (!(m_app->m_avSync.m_demoTime > kMoonTime) || m_app->m_plutoModel == nullptr) {
        return true;
    }
    const Float3 moonScale = m_app->m_plutoModel->m_scale;
    // The factors apply left to right: scale, one unit along x, swing about y, then the planet's
    // world matrix. That last one multiplies the moon's size and distance by the planet's scale
    // (30 in Awakening, so 30 units from its centre) and carries it round with the spin.
    const Float4x4 moonWorld = Scale({moonScale.x, moonScale.y, moonScale.z, 0.0f}) *
                               Translation({1.0f, 0.0f, 0.0f, 1.0f}) * RotY(transform->m_yaw + kMoonAngle) * world;
    return DrawLitModel(*m_app, m_app->m_plutoModel, moonWorld, view, eye);
}

void MarsComponent::RestoreMoment(const std::any& saved) {
    // The pointer form of any_cast gives null for a value of another type, which then leaves the
    // offset as it was.
    if (const auto* offset = std::any_cast<float>(&saved)) {
        m_yOffset = *offset;
    }
}

void MarsComponent::SkipDraw(float, float demoTime) {
    m_yOffset = PlanetRiseOffset(demoTime);
}

#include "content/spaceship_component.h"

#include "app/application.h"
#include "content/lit_model_draw.h"
#include "content/tracking_view.h"
#include "render/graphics_device.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform_component.h"

#include <utility>

namespace {

constexpr Float4 kShipAxis{0.0f, 0.0f, 1.0f, 0.0f};
constexpr Float4 kUp{0.0f, 1.0f, 0.0f, 0.0f};

// The unit quaternion that turns the ship's local z axis onto `back` (pointing from the look-ahead
// point to the ship, so the nose, at local -z, leads) with the wings level. False when `back`
// gives no heading: too short, or vertical.
bool HeadingFromBackDirection(Float4 back, Float4* rotation) {
    if (Dot3(back, back) < SpaceshipComponent::kMinimumLookDistance * SpaceshipComponent::kMinimumLookDistance) {
        return false;
    }
    // For example, a `back` of (0, 0, 1) gives right (1, 0, 0) and up (0, 1, 0), which is no turn
    // at all.
    const Float4 forwardAxis = Normalize3(back);
    const Float4 rightAxis = Normalize3(Cross3(kUp, forwardAxis));
    // A vertical `back` is parallel to kUp, so the cross product vanishes and no right axis
    // exists.
    if (Dot3(rightAxis, rightAxis) == 0.0f) {
        return false;
    }
    const Float4 upAxis = Cross3(forwardAxis, rightAxis);
    const Float4x4 basis{{rightAxis, upAxis, forwardAxis, {0.0f, 0.0f, 0.0f, 1.0f}}};
    *rotation = Normalize4(QuaternionFromMatrix(basis));
    return true;
}

} // namespace

Float4 RollQuaternion(const Spline& spline, float demoTime) {
    if (demoTime < spline.m_rollStartTime) {
        return QuaternionRotationAxis(kShipAxis, spline.m_rollAngle);
    }
    float u = (demoTime - spline.m_rollStartTime) / spline.m_rollDuration;
    if (u < 0.0f) {
        u = 0.0f;
    }
    if (u > 1.0f) {
        u = 1.0f;
    }
    const float s = Smootherstep(u);
    if (spline.m_fullRoll) {
        // At s = 1 this is the resting roll plus a whole turn, the same orientation, so the ship
        // ends as it began.
        return QuaternionRotationAxis(kShipAxis, s * kTwoPi + spline.m_rollAngle);
    }
    // m_rollAngle plays no part in the blend, so the roll starts without a jump only if m_rollFrom
    // matches the resting roll.
    return QuaternionSlerp(spline.m_rollFrom, spline.m_rollTo, s);
}

SpaceshipComponent::SpaceshipComponent(Application* app, std::shared_ptr<GameObject> gameObject, Scene* scene,
                                       Float3 startPosition)
    : m_app(app), m_scene(scene), m_startPosition(startPosition), m_gameObject(std::move(gameObject)) {
    if (m_gameObject) {
        m_transform = m_gameObject->GetComponent<TransformComponent>();
    }
    if (m_scene != nullptr) {
        // Only the report matters here: the ship is drawn for the scene's active camera.
        (void)m_scene->GetActiveCamera();
    }
    if (m_transform) {
        m_transform->m_position = ToFloat4(startPosition, 1.0f);
    }
}

SpaceshipComponent::~SpaceshipComponent() = default;

void SpaceshipComponent::Update(float deltaTime, float demoTime) {
    // Sampling needs at least one segment.
    if (!m_spline || m_spline->m_segments.empty() || !(demoTime > m_spline->m_startTime)) {
        return;
    }
    m_t += deltaTime * kSegmentsPerSecond;
    // AddPoint makes one segment per point from the fourth on, and the check above ensures there
    // is one, so the subtraction cannot wrap.
    const float segments = static_cast<float>(m_spline->m_points.size() - 3);
    const float t1 = Clamp(m_t, 0.0f, segments);
    const float t2 = Clamp(m_t + 0.5f, 0.0f, segments);
    m_position = m_spline->GetPoint(Clamp(m_t, 0.0f, t1));
    // The nearer limit wins. On a path of 2 segments, m_t = 1.95 looks at 2.0 rather than 2.05;
    // from m_t = 2 on both points coincide and the old heading stays.
    m_lookAt = m_spline->GetPoint(Clamp(t2, 0.0f, t1 + kLookAhead));
    if (!m_transform) {
        return;
    }
    m_transform->m_position = ToFloat4(m_position, 1.0f);
    Float4 rotation;
    if (HeadingFromBackDirection(m_transform->m_position - ToFloat4(m_lookAt, 1.0f), &rotation)) {
        m_transform->m_rotation = rotation;
    }
}

Float4x4 SpaceshipComponent::WorldMatrix(float demoTime) const {
    const Float4x4 heading = MatrixFromQuaternion(m_transform->m_rotation);
    const Float4x4 roll = MatrixFromQuaternion(RollQuaternion(*m_spline, demoTime));
    // Vectors multiply from the left, so the roll acts first, while the ship's axis is still local
    // z. The caller must ensure that m_spline and m_transform are set.
    return Scale(m_transform->m_scale) * roll * heading * Translation(m_transform->m_position);
}

Float4x4 SpaceshipComponent::GetTrackingView() const { return ShipTrackingView(m_app); }

bool SpaceshipComponent::Draw(float, float demoTime) {
    if (m_app == nullptr || !m_spline || !m_transform) {
        return false;
    }
    const Float4x4 world = WorldMatrix(demoTime);
    const Float4x4 view = TrackingViewActive(m_app, demoTime) ? GetTrackingView() : ShipForwardView();
    GraphicsDevice* graphics = m_app->m_graphics;
    if (graphics != nullptr && graphics->m_context != nullptr) {
        // The sky box leaves depth writes off; the ship must write depth again.
        graphics->m_context->OMSetDepthStencilState(nullptr, 0);
    }
    return DrawLitModel(*m_app, m_app->m_spaceshipModel, world, view, ActiveCameraPosition(*m_app));
}

namespace {

// How far along its path a ship is and where it looks; its transform is saved with its own object.
struct FlightMoment {
    float t;
    Float3 position;
    Float3 lookAt;
};

} // namespace

std::any SpaceshipComponent::SaveMoment() const {
    return FlightMoment{m_t, m_position, m_lookAt};
}

void SpaceshipComponent::RestoreMoment(const std::any& saved) {
    if (const auto* moment = std::any_cast<FlightMoment>(&saved)) {
        m_t = moment->t;
        m_position = moment->position;
        m_lookAt = moment->lookAt;
    }
}

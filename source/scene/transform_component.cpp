#include "scene/transform_component.h"

void TransformComponent::Update(float, float) {}

namespace {

// Everything of a transform that the frames write: the ships move and turn theirs, the camera
// turns its yaw, the planet spins.
struct TransformMoment {
    float yaw;
    float spin;
    Float4 scale;
    Float4 rotation;
    Float4 position;
};

} // namespace

std::any TransformComponent::SaveMoment() const {
    return TransformMoment{m_yaw, m_spin, m_scale, m_rotation, m_position};
}

void TransformComponent::RestoreMoment(const std::any& saved) {
    if (const auto* moment = std::any_cast<TransformMoment>(&saved)) {
        m_yaw = moment->yaw;
        m_spin = moment->spin;
        m_scale = moment->scale;
        m_rotation = moment->rotation;
        m_position = moment->position;
    }
}

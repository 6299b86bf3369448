#include "app/demo_moments.h"

#include "app/application.h"
#include "app/render_pass.h"
#include "render/fade_overlay.h"
#include "render/light_shader.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::int64_t MomentFrameMicroseconds(std::int64_t frame) {
    return frame * 1'000'000 / kMomentFrameRate;
}

std::int64_t MomentFrameAt(double seconds) {
    if (!(seconds > 0.0)) {
        return 0;
    }
    // Frame k is shown from its whole microsecond floor(k * 10^6 / 60) on: the last frame whose
    // time is not after this one.
    const auto microseconds = static_cast<std::int64_t>(std::llround(seconds * 1e6));
    return ((microseconds + 1) * kMomentFrameRate - 1) / 1'000'000;
}

double MomentDemoTime(std::int64_t frame) {
    // Step by step, as the clock adds each frame's whole microseconds.
    double time = 0.0;
    for (std::int64_t k = 1; k <= frame; ++k) {
        time += static_cast<double>(MomentFrameMicroseconds(k) - MomentFrameMicroseconds(k - 1)) / 1000000.0;
    }
    return time;
}

DemoMoments::DemoMoments(Application& application) : m_application(application) {
    for (Scene* scene : {application.m_scene01, application.m_scene02}) {
        if (scene == nullptr) {
            continue;
        }
        for (const std::shared_ptr<GameObject>& object : scene->m_gameObjects) {
            for (const std::shared_ptr<Component>& component : object->m_components) {
                if (std::any moment = component->SaveMoment(); moment.has_value()) {
                    m_components.push_back({component, std::move(moment)});
                }
            }
        }
    }
    m_lightDirection = application.m_lightDirection;
    m_cameraPosition = application.m_cameraPosition;
    if (application.m_light != nullptr) {
        m_shaderLightDirection = application.m_light->m_direction;
    }
    if (const FadeOverlay* fade = application.m_fadeOverlay) {
        m_fade = {fade->m_alpha, fade->m_targetAlpha, fade->m_fadeSpeed, fade->m_active, FadeOutStarted()};
    }
}

DemoMoments::~DemoMoments() = default;

void DemoMoments::RestoreStart() {
    for (const SavedComponent& saved : m_components) {
        saved.component->RestoreMoment(saved.moment);
    }
    m_application.m_lightDirection = m_lightDirection;
    m_application.m_cameraPosition = m_cameraPosition;
    if (m_application.m_light != nullptr) {
        m_application.m_light->m_direction = m_shaderLightDirection;
    }
    if (FadeOverlay* fade = m_application.m_fadeOverlay) {
        fade->m_alpha = m_fade.alpha;
        fade->m_targetAlpha = m_fade.targetAlpha;
        fade->m_fadeSpeed = m_fade.fadeSpeed;
        fade->m_active = m_fade.active;
    }
    SetFadeOutLatch(m_fade.outStarted);
}

namespace {

// Frame k's step in seconds: its whole microseconds, as the clock takes them; frame 0, the one
// before the clock starts, has none.
double StepOf(std::int64_t frame) {
    return frame <= 0 ? 0.0
                      : static_cast<double>(MomentFrameMicroseconds(frame) - MomentFrameMicroseconds(frame - 1)) /
                            1000000.0;
}

} // namespace

void DemoMoments::ReachState(std::int64_t frame) {
    RestoreStart();
    // Frame 0 runs with no step at time 0; every later frame's step is added up exactly as the
    // clock adds them.
    double demoTime = 0.0;
    for (std::int64_t k = 0; k <= frame; ++k) {
        const double step = StepOf(k);
        demoTime += step;
        m_application.RunUpdatesOnly(static_cast<float>(step), static_cast<float>(demoTime));
    }
}

void DemoMoments::Seek(std::int64_t frame) {
    frame = std::max<std::int64_t>(frame, 0);
    // From the start state alone for frame 0.
    ReachState(frame - 1);
    const double demoTime = MomentDemoTime(frame);
    m_application.m_avSync.PlayFrom(demoTime);
    m_nextFrame = FrameTimes{StepOf(frame), demoTime};
}

std::optional<DemoMoments::FrameTimes> DemoMoments::TakeNextFrame() {
    return std::exchange(m_nextFrame, std::nullopt);
}

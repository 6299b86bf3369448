#include "app/demo_moments.h"

#include "app/application.h"
#include "app/render_pass.h"
#include "render/fade_overlay.h"
#include "render/light_shader.h"
#include "scene/scene.h"

#include <cmath>

std::int64_t MomentFrameMicroseconds(std::int64_t frame) {
    return frame * 1'000'000 / kMomentFrameRate;
}

std::int64_t MomentFrameAt(double seconds) {
    if (!(seconds > 0.0)) {
        return 0;
    }
    const auto microseconds = static_cast<std::int64_t>(std::llround(seconds * 1e6));
    return microseconds * kMomentFrameRate / 1'000'000;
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

void DemoMoments::ReachState(std::int64_t frame) {
    RestoreStart();
    // Frame 0 is the one before the clock starts: no step, time 0. Every later frame takes its
    // whole microseconds, added up exactly as the clock adds them.
    double demoTime = 0.0;
    m_application.RunUpdatesOnly(0.0f, 0.0f);
    for (std::int64_t k = 1; k <= frame; ++k) {
        const double step =
            static_cast<double>(MomentFrameMicroseconds(k) - MomentFrameMicroseconds(k - 1)) / 1000000.0;
        demoTime += step;
        m_application.RunUpdatesOnly(static_cast<float>(step), static_cast<float>(demoTime));
    }
}

void DemoMoments::Seek(std::int64_t frame) {
    ReachState(frame);
    m_application.m_avSync.PlayFrom(MomentDemoTime(frame));
}

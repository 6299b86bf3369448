// The frame tick and the message loop that drives it.
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_moments.h"
#include "app/demo_settings.h"
#include "app/live_authoring.h"
#include "app/startup_timeline.h"
#include "render/graphics_device.h"

bool DemoHost::Frame() {
    return Tick(true);
}

bool DemoHost::FrameUnseen() {
    return Tick(false);
}

bool DemoHost::Tick(bool drawn) {
    // Escape acts while held, before anything else of the frame.
    if (m_keys->Held(vk::kEscape)) {
        return false;
    }
    // Before the copy below, so that the debug keys see this frame's presses.
    if (Settings().debugKeys) {
        HandleDebugKeys();
        HandleAuthorKeys();
        HandlePointer();
    }
    m_keys->previous = m_keys->current;
    // Between two frames, so that a reloaded shader or asset is drawn whole from the next one on.
    if (m_liveAuthoring != nullptr) {
        m_liveAuthoring->ReloadSettled(LiveAuthoring::Clock::now());
    }

    AudioVisualSync& clock = m_application->m_avSync;
    clock.AdvanceClock();
    double step = clock.m_deltaTime;
    // Only a host that can reach any moment (demo-debug's) loops and seeks.
    if (m_moments != nullptr) {
        WrapLoop();
        // After a seek this frame is the moment's own, with its exact step and time.
        if (const auto exact = m_moments->TakeNextFrame()) {
            step = exact->step;
            clock.m_demoTime = exact->demoTime;
        }
    }
    const auto frameStep = static_cast<float>(step);
    const auto demoTime = static_cast<float>(clock.m_demoTime);
    if (!drawn) {
        m_application->RunUpdatesOnly(frameStep, demoTime, true);
    } else if (!m_application->Render(frameStep, demoTime)) {
        return false;
    }
    if (StartupStepEnd(StartupStep::FirstFrame) == std::chrono::steady_clock::time_point{} &&
        FirstPresentDone()) {
        MarkStartupStep(StartupStep::FirstFrame);
    }
    if (m_moments != nullptr) {
        StartAtRequestedMoment();
    }
    if (clock.m_demoTime >= kDemoLength) {
        platform::PostQuitMessage(0);
    }
    return true;
}

void RunMessageLoop(DemoHost& host) {
    platform::Message message;
    for (;;) {
        platform::PeekAndDispatchMessage(message);
        // The record keeps the last message taken across passes that find nothing.
        if (message.kind == platform::MessageKind::Quit) {
            return;
        }
        if (!host.Frame()) {
            return;
        }
    }
}

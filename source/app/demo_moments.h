#pragma once

#include "scene/math.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Application;
class Component;

// Every moment of the demo is reached through the frames of the stepped clock, 60 a second: the
// motion is what the frames before a moment made of it (each ship's progress, the sky's turn, the
// fade's once-only latch), so the only exact way to a moment is to run every frame before it.
inline constexpr std::int64_t kMomentFrameRate = 60;

// When stepped frame `frame` is shown: frame / 60 s, rounded down to a whole microsecond.
std::int64_t MomentFrameMicroseconds(std::int64_t frame);
// The stepped frame on screen at `seconds` (the last one shown at or before it). The time is first
// rounded to a whole microsecond, so that the demo time of a frame gives that frame; nothing before
// frame 0.
std::int64_t MomentFrameAt(double seconds);
// The demo clock at stepped frame `frame`: the frames' steps in whole microseconds summed as the
// clock sums them, so not always exactly frame / 60.
double MomentDemoTime(std::int64_t frame);

// Takes the application back and forth to any stepped frame with the exact state a run from the
// start, drawing every frame, leaves there. Made before the first frame, it keeps what the frames
// change as it was then; reaching a frame brings that back and runs the frames up to it through
// their updates only (Application::RunUpdatesOnly), which costs a few microseconds a frame.
class DemoMoments {
public:
    explicit DemoMoments(Application& application);
    ~DemoMoments();
    DemoMoments(const DemoMoments&) = delete;
    DemoMoments& operator=(const DemoMoments&) = delete;

    // Every object of both scenes, the light, the fade overlay and its latch as a run from the
    // start leaves them once frame `frame` has been run; the clock and the music are not touched.
    void ReachState(std::int64_t frame);
    // The state of the frame before `frame`, the clock and the music to `frame`'s demo time
    // (playing unless paused), and `frame`'s own step and time waiting for the next frame, which
    // then shows the moment as the drawn run shows it: its updates build on the frame before (the
    // sky turns with the camera's yaw of the previous frame), so they must run with its own step,
    // whatever the clock's, paused or not.
    void Seek(std::int64_t frame);

    // The step and demo time the next frame runs with, after a seek.
    struct FrameTimes {
        double step = 0.0;
        double demoTime = 0.0;
    };
    // Once after Seek: what the next frame runs with instead of the clock's own step.
    std::optional<FrameTimes> TakeNextFrame();

private:
    struct SavedComponent {
        std::shared_ptr<Component> component;
        std::any moment;
    };
    struct SavedFade {
        float alpha = 0.0f;
        float targetAlpha = 0.0f;
        float fadeSpeed = 0.0f;
        bool active = false;
        bool outStarted = false;
    };

    void RestoreStart();

    Application& m_application;
    std::vector<SavedComponent> m_components;
    Float3 m_lightDirection;
    Float4 m_cameraPosition;
    Float3 m_shaderLightDirection;
    SavedFade m_fade;
    std::optional<FrameTimes> m_nextFrame;
};

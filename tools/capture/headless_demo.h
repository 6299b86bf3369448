#pragma once

#include "capture_run.h"
#include "platform/message_box.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DemoHost;

namespace audio {
class ScopedClockOverride;
}

namespace capture {

// The demo itself, started and run by its own host code without a window: the application is
// created, loaded and initialised for a headless back buffer exactly as the demo does it, and each
// frame is the demo's own frame tick. Only the world around it is replaced: the monotonic clock reads
// the frame's time instead of the wall clock, the music goes to the offline output instead of a sound
// device, and messages go to the standard error stream instead of message boxes.
class HeadlessDemo final : public FrameSource {
public:
    // The rate the music is mixed at, that of the demo's own output.
    static const std::uint32_t kSampleRate;

    struct Settings {
        int width = 1280;
        int height = 720;
        // The debug text overlay, as demo-debug draws it.
        bool hud = false;
    };

    HeadlessDemo();
    ~HeadlessDemo() override;
    HeadlessDemo(const HeadlessDemo&) = delete;
    HeadlessDemo& operator=(const HeadlessDemo&) = delete;

    // Starts the demo. False, with what the demo reported, when it cannot run.
    bool Start(const Settings& settings, std::string* error);
    // Shuts the demo down and releases everything; safe at any point.
    void Stop();

    bool RunFrame(std::int64_t frame, Microseconds time, std::string* error) override;
    bool RunFrameUnseen(std::int64_t frame, Microseconds time, std::string* error) override;
    bool SkipAudio(std::int64_t sampleFrames, std::string* error) override;
    bool ReadPicture(gpu::Image* picture, std::string* error) override;
    bool PullAudio(std::span<std::int16_t> samples, std::string* error) override;
    std::uint32_t SampleRate() const override { return kSampleRate; }

    // The demo's clock as the last frame left it, in seconds.
    double DemoTime() const;

    // The demo's host, for tests that drive it further.
    DemoHost* Host() const { return m_host.get(); }

private:
    bool Run(std::int64_t frame, Microseconds time, bool drawn, std::string* error);

    std::unique_ptr<DemoHost> m_host;
    std::unique_ptr<audio::ScopedClockOverride> m_clock;
    std::unique_ptr<platform::MessageSink> m_previousSink;
    std::string m_reported;
    bool m_mounted = false;
    bool m_audioOpen = false;
    bool m_clockStarted = false;
};

// The files the debug text overlay reads from the working directory that are not there; empty when
// the overlay can be drawn.
std::vector<std::string> MissingOverlayFiles();

} // namespace capture

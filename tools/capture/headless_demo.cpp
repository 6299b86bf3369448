#include "headless_demo.h"

#include "HUD/font.h"
#include "HUD/font_shader.h"
#include "HUD/fps_counter.h"
#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "app/render_pass.h"
#include "archive/archive.h"
#include "assets/texture.h"
#include "audio/steady_clock.h"
#include "audio/stream_layer.h"
#include "platform/message_box.h"
#include "render/graphics_device.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace capture {
namespace {

// What the demo's clocks read: the time of the frame being run, in nanoseconds.
std::int64_t g_now = audio::kSteppedClockOrigin;

std::int64_t SteppedNanoseconds() {
    return g_now;
}

// The overlay's frame counter counts on a millisecond clock of its own; it reads the stepped time
// too, so that it shows the capture's frame rate and the pictures do not depend on the machine.
std::uint32_t SteppedMilliseconds() {
    return static_cast<std::uint32_t>(g_now / 1'000'000);
}

// Frames the demo may need before one of them presents and starts the clock.
constexpr int kPresentAttempts = 10;

} // namespace

const std::uint32_t HeadlessDemo::kSampleRate = kMusicOutputRate;

HeadlessDemo::HeadlessDemo() = default;

HeadlessDemo::~HeadlessDemo() {
    Stop();
}

bool HeadlessDemo::Start(const Settings& settings, std::string* error) {
    Stop();
    DemoSettings& demo = ::Settings();
    demo.width = settings.width;
    demo.height = settings.height;
    demo.fullscreen = false;
    demo.vsync = false;
    demo.showHud = settings.hud;
    demo.debugKeys = false;
    demo.writeLog = false;
    demo.openConsole = false;

    // What the demo would show in a box goes to the standard error stream; a failed start-up
    // reports the first of it.
    m_reported.clear();
    m_previousSink = std::make_unique<platform::MessageSink>(platform::SetMessageSink(
        [this](platform::WindowHandle, std::string_view text, std::string_view caption) {
            std::fprintf(stderr, "demo-capture: %.*s: %.*s\n", static_cast<int>(caption.size()),
                         caption.data(), static_cast<int>(text.size()), text.data());
            if (m_reported.empty()) {
                m_reported = std::string(caption) + ": " + std::string(text);
            }
        }));

    // The offline output is opened first; the demo's own attempt to open a sound device then finds
    // the layer in use and leaves it as it is.
    m_audioOpen = audio::Init(audio::kOfflineDevice, kSampleRate);
    if (!m_audioOpen) {
        *error = "the music's offline output cannot be opened";
        Stop();
        return false;
    }
    g_now = audio::kSteppedClockOrigin;
    m_clock = std::make_unique<audio::ScopedClockOverride>(SteppedNanoseconds, audio::ClockSource::FrameStepped);
    // The latches of the demo's timeline are once per process; each capture is a new run.
    ResetFirstPresentLatch();
    ResetFadeOutLatch();
    m_clockStarted = false;

    Mount();
    m_mounted = true;
    m_host = std::make_unique<DemoHost>();
    bool started = false;
    try {
        started = m_host->CreateApplication();
    } catch (const std::exception& exception) {
        m_reported = exception.what();
    }
    if (!started) {
        *error = m_reported.empty() ? "the application did not initialise" : m_reported;
        Stop();
        return false;
    }
    if (Application* application = m_host->m_application; application->m_hudText != nullptr) {
        if (FpsCounter* counter = application->m_hudText->m_fpsCounter.get()) {
            counter->m_clock = SteppedMilliseconds;
            counter->Start();
        }
        // The captures' pictures keep the overlay's five lines: the timing lines are demo-debug's.
        application->m_hudText->m_showTimingLines = false;
    }
    return true;
}

void HeadlessDemo::Stop() {
    if (m_host) {
        m_host->Teardown(); // the application's shutdown closes the music output too
        m_host.reset();
        m_audioOpen = false;
    }
    if (m_audioOpen) {
        audio::Free();
        m_audioOpen = false;
    }
    if (m_mounted) {
        UnmountArchive();
        m_mounted = false;
    }
    m_clock.reset();
    if (m_previousSink) {
        platform::SetMessageSink(std::move(*m_previousSink));
        m_previousSink.reset();
    }
}

bool HeadlessDemo::RunFrame(std::int64_t frame, Microseconds time, std::string* error) {
    return Run(frame, time, true, error);
}

bool HeadlessDemo::RunFrameUnseen(std::int64_t frame, Microseconds time, std::string* error) {
    return Run(frame, time, false, error);
}

bool HeadlessDemo::SkipAudio(std::int64_t sampleFrames, std::string* error) {
    const audio::StreamHandle stream = m_host && m_host->m_application ? m_host->m_application->m_avSync.m_stream : 0;
    if (stream == 0) {
        // A demo without music: what there is to skip is silence.
        return FrameSource::SkipAudio(sampleFrames, error);
    }
    // The offline output's position is the next sample pulled; the decoder lands on the exact
    // sample there.
    const std::uint64_t position = audio::GetPosition(stream) + static_cast<std::uint64_t>(sampleFrames) * 4;
    if (position < audio::GetLength(stream)) {
        audio::SetPosition(stream, position);
        return true;
    }
    return FrameSource::SkipAudio(sampleFrames, error);
}

bool HeadlessDemo::Run(std::int64_t frame, Microseconds time, bool drawn, std::string* error) {
    if (!m_host || m_host->m_application == nullptr) {
        *error = "the demo is not running";
        return false;
    }
    g_now = audio::kSteppedClockOrigin + time * 1000;
    if (m_clockStarted) {
        const bool going = drawn ? m_host->Frame() : m_host->FrameUnseen();
        return going || (*error = "the demo ended at frame " + std::to_string(frame), false);
    }
    // Frame 0 is the one whose present starts the music and the clock at 0, as in the demo.
    for (int attempt = 0; attempt < kPresentAttempts; ++attempt) {
        if (!m_host->Frame()) {
            *error = "the demo ended before its first frame";
            return false;
        }
        if (m_host->m_application->m_avSync.m_started) {
            m_clockStarted = true;
            return true;
        }
    }
    *error = "the demo never presented a frame";
    return false;
}

bool HeadlessDemo::ReadPicture(gpu::Image* picture, std::string* error) {
    GraphicsDevice* graphics = m_host ? m_host->m_application->m_graphics : nullptr;
    if (graphics == nullptr || graphics->m_swapChain == nullptr ||
        gpu::Failed(graphics->m_swapChain->ReadBackPresented(picture))) {
        *error = "the presented picture cannot be read back";
        return false;
    }
    return true;
}

bool HeadlessDemo::PullAudio(std::span<std::int16_t> samples, std::string* error) {
    if (!audio::RenderOffline(samples)) {
        *error = "the music's offline output cannot be read";
        return false;
    }
    return true;
}

std::vector<std::string> MissingOverlayFiles() {
    std::vector<std::string> missing;
    for (const char* file :
         {kGlyphFilePath, Texture::kFontImagePath, kFontVertexShaderPath, kFontPixelShaderPath}) {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(file, ignored)) {
            missing.emplace_back(file);
        }
    }
    return missing;
}

double HeadlessDemo::DemoTime() const {
    return m_host && m_host->m_application != nullptr ? m_host->m_application->m_avSync.m_demoTime : 0.0;
}

} // namespace capture

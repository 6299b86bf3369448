/*
 * Runs the demo on a clock that moves only when Step adds to m_now. The constructor sends messages
 * to stderr, writes the settings and resets the latches before starting either the whole host or
 * just the application over the mounted archive. RunTo and Frame both go through Step, and neither
 * runs a frame after a failed start-up.
 */
#include "stepped_demo.h"

#include "app/application.h"
#include "app/demo_settings.h"
#include "app/render_pass.h"
#include "archive/archive.h"
#include "render/graphics_device.h"

#include <cstdio>

namespace {

constexpr std::int64_t kFrameNs = 16666667;
constexpr std::int64_t kQuarterSecondNs = 250000000;

} // namespace

SteppedDemo::SteppedDemo(int width, int height, Output output)
    : m_output(output),
      m_previousSink(platform::SetMessageSink([](platform::WindowHandle, std::string_view text,
                                                 std::string_view caption) {
          std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                       static_cast<int>(text.size()), text.data());
      })) {
    DemoSettings& settings = Settings();
    settings.width = width;
    settings.height = height;
    settings.fullscreen = false;
    settings.vsync = false;
    // Each demo of the process is a run of its own.
    ResetFirstPresentLatch();
    ResetFadeOutLatch();
    if (output == Output::Window) {
        m_ok = m_host.StartUp();
    } else {
        Mount();
        m_ok = m_host.CreateApplication();
    }
}

SteppedDemo::~SteppedDemo() {
    // Torn down first, so that a message raised meanwhile still goes to stderr and not to the
    // restored sink.
    m_host.Teardown();
    platform::SetMessageSink(std::move(m_previousSink));
}

AudioVisualSync& SteppedDemo::Clock() { return m_host.m_application->m_avSync; }

void SteppedDemo::RunTo(double seconds) {
    // Tested before each step, so the last frame can land past `seconds`.
    while (m_ok && Clock().m_demoTime < seconds && Step(kQuarterSecondNs)) {
    }
}

bool SteppedDemo::Frame() { return m_ok && Step(kFrameNs); }

bool SteppedDemo::Step(std::int64_t nanoseconds) {
    // Time moves before the frame, so the frame already sees the new time.
    m_now += nanoseconds;
    if (m_output == Output::Window) {
        platform::PeekAndDispatchMessage(m_message);
        if (m_message.kind == platform::MessageKind::Quit) {
            return false;
        }
    }
    return m_host.Frame();
}

#include "audio/output_device.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

// The output device on Web Audio (web_audio_output.js). The fill function is called from the page's
// pump: a JavaScript timer or animation-frame callback. Those run only while the program has handed
// control to the browser (between frames, or while it awaits the user), never in the middle of
// running WebAssembly, and the program never hands control over from inside the stream layer. So
// the fill never runs while the main thread holds the stream layer's lock, and never re-entrantly.
// FramesHeard is asked on the main thread too, so it needs no lock either.
extern "C" {
int web_audio_open(unsigned frequency, std::int16_t* buffer, int frames);
void web_audio_start();
void web_audio_close();
double web_audio_frames_heard();
double web_audio_frames_held_at_most();
}

namespace audio {
namespace {

constexpr int kChannels = 2;

// The fill function of the open device (the stream layer opens one at a time).
FillFunction g_fill = nullptr;

class WebAudioOutputDevice final : public OutputDevice {
public:
    explicit WebAudioOutputDevice(std::vector<std::int16_t> buffer) : m_buffer(std::move(buffer)) {}

    ~WebAudioOutputDevice() override {
        web_audio_close();
        g_fill = nullptr;
    }
    WebAudioOutputDevice(const WebAudioOutputDevice&) = delete;
    WebAudioOutputDevice& operator=(const WebAudioOutputDevice&) = delete;

    void Start() override { web_audio_start(); }

    // From the context's playhead less its output latency, against where each period was scheduled.
    std::uint64_t FramesHeard() override {
        const double heard = web_audio_frames_heard();
        m_reported = std::max(m_reported, heard > 0.0 ? static_cast<std::uint64_t>(heard) : 0);
        return m_reported;
    }

    // What is scheduled ahead of the context's playhead, and the output's latency after it.
    std::uint64_t FramesHeldAtMost() const override {
        return static_cast<std::uint64_t>(web_audio_frames_held_at_most());
    }

private:
    // One period of samples, filled and handed to Web Audio by the pump.
    std::vector<std::int16_t> m_buffer;
    std::uint64_t m_reported = 0;
};

} // namespace

std::unique_ptr<OutputDevice> OutputDevice::Open(int device, std::uint32_t frequency, FillFunction fill) {
    // A page plays on the browser's output only: there are no other devices to choose.
    if (device != -1 || fill == nullptr) {
        return nullptr;
    }
    std::vector<std::int16_t> buffer(kDevicePeriodFrames * kChannels, 0);
    if (web_audio_open(frequency, buffer.data(), static_cast<int>(kDevicePeriodFrames)) == 0) {
        return nullptr;
    }
    g_fill = fill;
    // The vector's storage moves with it: the pointer handed to the pump stays valid.
    return std::make_unique<WebAudioOutputDevice>(std::move(buffer));
}

} // namespace audio

extern "C" EMSCRIPTEN_KEEPALIVE void web_audio_fill(std::int16_t* out, int frames) {
    if (audio::g_fill != nullptr && frames > 0) {
        audio::g_fill(out, static_cast<std::size_t>(frames));
    }
}

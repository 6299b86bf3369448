// Backend audio/sdl (Linux): the output device on SDL audio, whose callback pulls each period from
// the stream layer on SDL's own thread; SDL's rate converter (rate_converter.cpp). SDL does not say
// how far the device has played, so what is heard is estimated from when each period was filled.
// SDL_AUDIODRIVER chooses the output (dummy in the tests, disk to write what is played).
#include "audio/output_device.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace audio {
namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);

std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SDL does not tell how far the device has played. What it does tell: the callback is asked for a
// period when the device has room for one, and the period then plays for its own length. So a period
// is taken to start being heard when it is filled, plus what the driver keeps queued after it:
// nothing for the "disk" and "dummy" drivers, which consume each period as soon as it is filled, and
// one more period for drivers that play through a sound server or a hardware buffer (an estimate:
// SDL asks the system for buffers of two periods).
class SdlOutputDevice final : public OutputDevice {
public:
    SdlOutputDevice(std::uint32_t rate, std::uint32_t queuedBehind) : m_rate(rate), m_queuedBehind(queuedBehind) {}

    ~SdlOutputDevice() override {
        // Waits for the device thread to leave its last fill.
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlOutputDevice(const SdlOutputDevice&) = delete;
    SdlOutputDevice& operator=(const SdlOutputDevice&) = delete;

    void Start() override { SDL_PauseAudioDevice(m_device, 0); }

    std::uint64_t FramesHeard() override {
        std::lock_guard lock(m_timing);
        if (m_lastFillTime == 0) {
            return 0;
        }
        const double elapsed = static_cast<double>(NowNanoseconds() - m_lastFillTime) * 1e-9;
        const auto played = static_cast<std::uint64_t>(std::max(0.0, elapsed * m_rate));
        std::uint64_t heard = m_filledBefore + std::min(played, m_lastFillFrames);
        heard = heard > m_queuedBehind ? heard - m_queuedBehind : 0;
        m_reported = std::max(m_reported, heard);
        return m_reported;
    }

    // At most the period being filled, the one before it (reckoned heard only as it plays) and
    // what the driver keeps queued behind them.
    std::uint64_t FramesHeldAtMost() const override { return 2 * m_periodFrames + m_queuedBehind; }

    void Fill(FillFunction fill, Uint8* buffer, int length) {
        const std::size_t frames = static_cast<std::size_t>(length) / kFrameBytes;
        fill(reinterpret_cast<std::int16_t*>(buffer), frames);
        const std::int64_t now = NowNanoseconds();
        std::lock_guard lock(m_timing);
        m_filledBefore = m_filled;
        m_filled += frames;
        m_lastFillFrames = frames;
        m_lastFillTime = now;
    }

    SDL_AudioDeviceID m_device = 0;
    std::uint64_t m_periodFrames = kDevicePeriodFrames; // as the driver granted it

private:
    const double m_rate;
    const std::uint64_t m_queuedBehind;
    std::mutex m_timing;
    std::uint64_t m_filled = 0;
    std::uint64_t m_filledBefore = 0;
    std::uint64_t m_lastFillFrames = 0;
    std::int64_t m_lastFillTime = 0;
    std::uint64_t m_reported = 0;
};

// The fill function of the open device (the stream layer opens one at a time).
FillFunction g_fill = nullptr;

void FillThroughGlobal(void* device, Uint8* buffer, int length) {
    static_cast<SdlOutputDevice*>(device)->Fill(g_fill, buffer, length);
}

} // namespace

std::unique_ptr<OutputDevice> OutputDevice::Open(int device, std::uint32_t frequency, FillFunction fill) {
    if (device < -1 || fill == nullptr || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    // Devices are numbered from 1 in the order the system lists them; -1 is the system's default.
    const char* name = device == -1 ? nullptr : SDL_GetAudioDeviceName(device - 1, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool consumesAtOnce =
        driver != nullptr && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
    auto opened = std::make_unique<SdlOutputDevice>(
        frequency, consumesAtOnce ? 0u : static_cast<std::uint32_t>(kDevicePeriodFrames));
    g_fill = fill;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(frequency);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = static_cast<Uint16>(kDevicePeriodFrames);
    wanted.callback = FillThroughGlobal;
    wanted.userdata = opened.get();
    SDL_AudioSpec obtained{};
    opened->m_device = (device == -1 || name != nullptr) ? SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0) : 0;
    if (opened->m_device == 0) {
        return nullptr; // the device's destructor leaves the audio subsystem
    }
    if (obtained.samples != 0) {
        opened->m_periodFrames = obtained.samples;
    }
    return opened;
}

} // namespace audio

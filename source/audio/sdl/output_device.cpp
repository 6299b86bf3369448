#include "audio/output_device.h"

#include <SDL.h>

namespace audio {
namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);

class SdlOutputDevice final : public OutputDevice {
public:
    explicit SdlOutputDevice(SDL_AudioDeviceID device) : m_device(device) {}

    ~SdlOutputDevice() override {
        // Waits for the device thread to leave its last fill.
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlOutputDevice(const SdlOutputDevice&) = delete;
    SdlOutputDevice& operator=(const SdlOutputDevice&) = delete;

    void Start() override { SDL_PauseAudioDevice(m_device, 0); }

private:
    SDL_AudioDeviceID m_device;
};

// The fill function of the open device (the stream layer opens one at a time).
FillFunction g_fill = nullptr;

void FillThroughGlobal(void*, Uint8* buffer, int length) {
    g_fill(reinterpret_cast<std::int16_t*>(buffer), static_cast<std::size_t>(length) / kFrameBytes);
}

} // namespace

std::unique_ptr<OutputDevice> OutputDevice::Open(int device, std::uint32_t frequency, FillFunction fill) {
    if (device < -1 || fill == nullptr || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    // Devices are numbered from 1 in the order the system lists them; -1 is the system's default.
    const char* name = device == -1 ? nullptr : SDL_GetAudioDeviceName(device - 1, 0);
    g_fill = fill;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(frequency);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = static_cast<Uint16>(kDevicePeriodFrames);
    wanted.callback = FillThroughGlobal;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID opened =
        (device == -1 || name != nullptr) ? SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0) : 0;
    if (opened == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlOutputDevice>(opened);
}

} // namespace audio

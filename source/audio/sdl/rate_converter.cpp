/*
 * Resamples interleaved 16-bit stereo by passing it through an SDL_AudioStream, which buffers the
 * samples between Put and Get. Callers count in frames and SDL in bytes, so sizes are multiplied
 * by kFrameBytes on the way in and divided by it on the way out.
 */
#include "audio/rate_converter.h"

#include <SDL.h>

namespace audio {
namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);

// SDL's own converter.
class SdlRateConverter final : public RateConverter {
public:
    // Takes over `stream` and frees it on destruction; a copy would free it twice.
    explicit SdlRateConverter(SDL_AudioStream* stream) : m_stream(stream) {}
    ~SdlRateConverter() override { SDL_FreeAudioStream(m_stream); }
    SdlRateConverter(const SdlRateConverter&) = delete;
    SdlRateConverter& operator=(const SdlRateConverter&) = delete;

    void Put(const std::int16_t* frames, std::size_t count) override {
        SDL_AudioStreamPut(m_stream, frames, static_cast<int>(count * kFrameBytes));
    }

    std::size_t Get(std::int16_t* out, std::size_t count) override {
        const int got = count == 0 ? 0 : SDL_AudioStreamGet(m_stream, out, static_cast<int>(count * kFrameBytes));
        // SDL returns bytes, or -1 on failure: 4096 bytes become 1024 frames, while a failure and
        // an empty stream both become 0.
        return got > 0 ? static_cast<std::size_t>(got) / kFrameBytes : 0;
    }

    std::size_t Available() const override {
        return static_cast<std::size_t>(SDL_AudioStreamAvailable(m_stream)) / kFrameBytes;
    }

    void Flush() override { SDL_AudioStreamFlush(m_stream); }
    void Clear() override { SDL_AudioStreamClear(m_stream); }

private:
    SDL_AudioStream* m_stream;
};

} // namespace

std::unique_ptr<RateConverter> RateConverter::Create(std::uint32_t inputRate, std::uint32_t outputRate) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, kChannels, static_cast<int>(inputRate), AUDIO_S16SYS,
                                                 kChannels, static_cast<int>(outputRate));
    if (stream == nullptr) {
        return nullptr;
    }
    return std::make_unique<SdlRateConverter>(stream);
}

} // namespace audio

#pragma once

#include "audio/mp3_decoder.h"
#include "audio/rate_converter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace audio {

// One MP3 stream of the output: its decoder, whether it plays, and the rate conversion from the file's
// rate to the output's. Not thread-safe: the stream layer serialises every call.
class MusicStream {
public:
    enum class State { Stopped, Playing, Paused };

    // Null when the bytes are not a playable MP3 or the rate conversion cannot be set up.
    static std::unique_ptr<MusicStream> Create(std::span<const std::byte> file, std::uint32_t outputRate);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    State GetState() const { return m_state; }
    std::uint32_t SampleRate() const { return m_decoder->SampleRate(); }
    std::uint64_t LengthFrames() const { return m_decoder->LengthFrames(); }
    // The frame of the file that is heard next.
    std::uint64_t PositionFrames() const;

    // False, with the position unchanged, past the end of the music.
    bool SetPosition(std::uint64_t frame);
    bool Play();
    // False unless the stream is playing.
    bool Pause();
    // Stops playback and drops what was converted but not yet heard; the position stays.
    bool Stop();

    // Adds the next `frames` output frames of a playing stream to `mix` (2 values per frame). At the
    // end of the music the stream stops by itself and adds nothing more.
    void MixInto(std::span<std::int32_t> mix, std::size_t frames);

private:
    MusicStream(std::unique_ptr<Mp3Decoder> decoder, std::unique_ptr<RateConverter> converter,
                std::uint32_t outputRate);
    // Output-rate frames of the music from the current position; fewer only at its end.
    std::size_t Produce(std::int16_t* out, std::size_t frames);
    void ClearConverter();

    std::unique_ptr<Mp3Decoder> m_decoder;
    std::unique_ptr<RateConverter> m_converter; // null when the file already has the output rate
    std::uint32_t m_outputRate;
    // Since the converter was last cleared: frames put in, frames taken out, and once the end of the
    // music has been put in, how many frames the output has in all.
    bool m_converterFlushed = false;
    std::uint64_t m_decodedFrames = 0;
    std::uint64_t m_convertedFrames = 0;
    std::uint64_t m_convertedLimit = 0;
    State m_state = State::Stopped;
    std::vector<std::int16_t> m_scratch;
};

} // namespace audio

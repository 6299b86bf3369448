/*
 * Turns an MP3 held in memory into 16-bit stereo at the output's rate and adds it to a 32-bit mix.
 * MixInto pulls the samples through Produce, which reads straight from the decoder when the rates
 * match and otherwise passes decoded chunks through the rate converter. The converter's contents
 * and the frame counters belong together, so seeking and stopping reset both. Samples flow only
 * while the state is Playing, and running out of music sets it back to Stopped.
 */
#include "audio/music_stream.h"

#include <algorithm>

namespace audio {
namespace {

constexpr int kChannels = 2;
// Decoded frames handed to the rate converter at a time (one MPEG layer III frame).
constexpr std::size_t kConvertChunkFrames = 1152;

} // namespace

std::unique_ptr<MusicStream> MusicStream::Create(std::span<const std::byte> file, std::uint32_t outputRate) {
    std::unique_ptr<Mp3Decoder> decoder = Mp3Decoder::Open(file);
    if (!decoder || outputRate == 0) {
        return nullptr;
    }
    std::unique_ptr<RateConverter> converter;
    // A null converter is what tells the other methods that decoded frames go out directly.
    if (decoder->SampleRate() != outputRate) {
        converter = RateConverter::Create(decoder->SampleRate(), outputRate);
        if (!converter) {
            return nullptr;
        }
    }
    return std::unique_ptr<MusicStream>(new MusicStream(std::move(decoder), std::move(converter), outputRate));
}

MusicStream::MusicStream(std::unique_ptr<Mp3Decoder> decoder, std::unique_ptr<RateConverter> converter,
                         std::uint32_t outputRate)
    : m_decoder(std::move(decoder)), m_converter(std::move(converter)), m_outputRate(outputRate) {}

MusicStream::~MusicStream() = default;

std::uint64_t MusicStream::PositionFrames() const {
    const std::uint64_t decoded = m_decoder->Tell();
    if (m_converter == nullptr) {
        return decoded;
    }
    // Converted frames not yet heard, counted back at the file's rate.
    const std::uint64_t pending = m_converter->Available();
    // With a 48000 Hz file and a 44100 Hz output, 441 pending frames count as 480 file frames.
    const std::uint64_t pendingAtFileRate = pending * m_decoder->SampleRate() / m_outputRate;
    return decoded > pendingAtFileRate ? decoded - pendingAtFileRate : 0;
}

bool MusicStream::SetPosition(std::uint64_t frame) {
    // The seek comes first so that a refused frame leaves the converted audio and the counters
    // untouched.
    if (!m_decoder->Seek(frame)) {
        return false;
    }
    ClearConverter();
    return true;
}

bool MusicStream::Play() {
    m_state = State::Playing;
    return true;
}

bool MusicStream::Pause() {
    if (m_state != State::Playing) {
        return false;
    }
    m_state = State::Paused;
    return true;
}

bool MusicStream::Stop() {
    m_state = State::Stopped;
    ClearConverter();
    return true;
}

// The counters restart with the converter, so after a seek the end limit covers just the music
// decoded from there.
void MusicStream::ClearConverter() {
    if (m_converter != nullptr) {
        m_converter->Clear();
    }
    m_converterFlushed = false;
    m_decodedFrames = 0;
    m_convertedFrames = 0;
    m_convertedLimit = 0;
}

void MusicStream::MixInto(std::span<std::int32_t> mix, std::size_t frames) {
    if (m_state != State::Playing) {
        return;
    }
    frames = std::min(frames, mix.size() / kChannels);
    m_scratch.resize(frames * kChannels);
    const std::size_t produced = Produce(m_scratch.data(), frames);
    for (std::size_t i = 0; i < produced * kChannels; ++i) {
        mix[i] += m_scratch[i];
    }
    // A request for 1024 frames with 1000 left stops here. Music that ends exactly on a request
    // stays Playing until the next call, which produces nothing.
    if (produced < frames) {
        m_state = State::Stopped;
    }
}

std::size_t MusicStream::Produce(std::int16_t* out, std::size_t frames) {
    if (m_converter == nullptr) {
        return m_decoder->Read(out, frames);
    }
    std::size_t produced = 0;
    std::int16_t chunk[kConvertChunkFrames * kChannels];
    while (produced < frames) {
        std::size_t wanted = frames - produced;
        if (m_converterFlushed) {
            // At the limit this becomes 0, so nothing more is taken and the loop ends before the
            // padding silence is heard.
            wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, m_convertedLimit - m_convertedFrames));
        }
        const std::size_t gotFrames = m_converter->Get(out + produced * kChannels, wanted);
        if (gotFrames > 0) {
            produced += gotFrames;
            m_convertedFrames += gotFrames;
            continue;
        }
        if (m_converterFlushed) {
            break;
        }
        const std::size_t decoded = m_decoder->Read(chunk, kConvertChunkFrames);
        if (decoded > 0) {
            m_converter->Put(chunk, decoded);
            m_decodedFrames += decoded;
        }
        // When the music ends on a full chunk, the next read returns 0 and leads here.
        if (decoded < kConvertChunkFrames) {
            // The end of the music. The converter keeps back the last few hundred frames for its
            // filter and drops them on a flush, so silence is fed after them and the output is cut
            // where the music ends at the output rate.
            std::fill(std::begin(chunk), std::end(chunk), std::int16_t{0});
            m_converter->Put(chunk, kConvertChunkFrames);
            m_converter->Flush();
            m_converterFlushed = true;
            // Multiplying first keeps the ratio from truncating: 96000 frames at 48000 Hz give
            // 88200 at 44100 Hz.
            m_convertedLimit = m_decodedFrames * m_outputRate / m_decoder->SampleRate();
        }
    }
    return produced;
}

} // namespace audio

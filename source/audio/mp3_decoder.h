#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace audio {

// Decodes an MP3 held in memory to interleaved signed 16-bit stereo at the file's own sample rate.
// The decoder reads the caller's bytes in place: they must outlive it and stay unchanged. Positions
// are sample frames (one left and one right sample) counted without the encoder's delay and padding.
class Mp3Decoder {
public:
    // Null when the bytes are not an MP3 that can be played (no audio frames, or not enough of them
    // in a row to be more than a chance match in arbitrary data).
    static std::unique_ptr<Mp3Decoder> Open(std::span<const std::byte> file);

    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    std::uint32_t SampleRate() const { return m_sampleRate; }
    // Every frame of the file, found by scanning it once when it is opened.
    std::uint64_t LengthFrames() const { return m_lengthFrames; }

    // Moves to `frame` (at most LengthFrames()); the next Read starts exactly there.
    bool Seek(std::uint64_t frame);
    // The frame the next Read starts at.
    std::uint64_t Tell() const;
    // Decodes up to `frames` frames into `out` (2 samples per frame); fewer only at the end of the
    // file or when the data cannot be decoded any further.
    std::size_t Read(std::int16_t* out, std::size_t frames);

private:
    struct Impl;
    explicit Mp3Decoder(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
    std::uint32_t m_sampleRate = 0;
    std::uint64_t m_lengthFrames = 0;
};

} // namespace audio

#pragma once

#include "capture_run.h"

#include <cstdint>
#include <string>

namespace capture_test {

// A stand-in for the demo: frame k is a picture that tells k apart from its neighbours and the
// music is a counter, so that every sample tells where in the music it came from.
class SyntheticSource final : public capture::FrameSource {
public:
    SyntheticSource(int width, int height, std::uint32_t sampleRate = 44100)
        : m_width(width), m_height(height), m_sampleRate(sampleRate) {}

    bool RunFrame(std::int64_t frame, capture::Microseconds time, std::string* error) override;
    bool ReadPicture(gpu::Image* picture, std::string* error) override;
    bool PullAudio(std::span<std::int16_t> samples, std::string* error) override;
    std::uint32_t SampleRate() const override { return m_sampleRate; }

    // The picture of frame `frame` and the left and right samples at sample frame `n`.
    static std::uint8_t Red(std::int64_t frame) { return static_cast<std::uint8_t>(frame * 37 % 256); }
    static std::int16_t Left(std::int64_t n) { return static_cast<std::int16_t>(n % 30011 - 15000); }
    static std::int16_t Right(std::int64_t n) { return static_cast<std::int16_t>(-(n % 29989)); }

    std::int64_t framesRun = 0;
    std::int64_t lastFrame = -1;
    capture::Microseconds lastTime = -1;
    // When set, RunFrame fails at this frame.
    std::int64_t failAt = -1;

private:
    int m_width;
    int m_height;
    std::uint32_t m_sampleRate;
    std::int64_t m_nextSample = 0;
};

} // namespace capture_test

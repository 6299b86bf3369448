/*
 * Makes pictures and sound by arithmetic, so a test can work out what the output should hold.
 * RunFrame records the frame that ReadPicture then paints, so it must come first; PullAudio keeps
 * its own position.
 */
#include "synthetic_source.h"

namespace capture_test {

bool SyntheticSource::RunFrame(std::int64_t frame, capture::Microseconds time, std::string* error) {
    if (frame == failAt) {
        *error = "the stand-in demo failed";
        return false;
    }
    lastFrame = frame;
    lastTime = time;
    ++framesRun;
    return true;
}

bool SyntheticSource::ReadPicture(gpu::Image* picture, std::string*) {
    picture->width = static_cast<std::uint32_t>(m_width);
    picture->height = static_cast<std::uint32_t>(m_height);
    picture->pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    for (std::size_t i = 0; i < picture->pixels.size(); i += 4) {
        const std::size_t pixel = i / 4;
        // 37 is odd, so 256 frames in a row get different reds: frame 6 has 222, frame 7 has 259 -
        // 256 = 3.
        picture->pixels[i] = Red(lastFrame);
        picture->pixels[i + 1] = static_cast<std::uint8_t>(pixel % static_cast<std::size_t>(m_width) * 255 /
                                                           static_cast<std::size_t>(m_width));
        picture->pixels[i + 2] = 64;
        picture->pixels[i + 3] = 255;
    }
    return true;
}

bool SyntheticSource::PullAudio(std::span<std::int16_t> samples, std::string*) {
    // Left and right go in pairs and m_nextSample counts pairs across calls; an odd value at the
    // end stays untouched.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2, ++m_nextSample) {
        samples[i] = Left(m_nextSample);
        samples[i + 1] = Right(m_nextSample);
    }
    return true;
}

} // namespace capture_test

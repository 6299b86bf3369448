/*
 * Builds a PCM signal from three sine voices and a little noise, using nothing but the options and
 * a fixed seed, so equal options give equal samples.
 */
#include "mp3_fixture.h"

#include <cmath>
#include <numbers>

namespace audio_fixtures {

std::vector<std::int16_t> TestSignal(const Mp3Options& options) {
    const auto frames = static_cast<std::size_t>(options.seconds * options.sampleRate);
    const auto channels = static_cast<std::size_t>(options.channels);
    std::vector<std::int16_t> samples(frames * channels);
    std::uint32_t noise = 12345;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / options.sampleRate;
        const int chord = static_cast<int>(t / 0.3);
        for (std::size_t channel = 0; channel < channels; ++channel) {
            double value = 0.0;
            for (int voice = 1; voice <= 3; ++voice) {
                // The remainder picks one of five pitches for each voice, changing with chord and
                // channel. In the first chord, voice 1 gets 3 on the left, 110 * 1.75 = 192.5 Hz,
                // and 4 on the right, 220 Hz, so swapped channels show.
                const double frequency = 110.0 * voice * (1.0 + 0.25 * static_cast<double>((static_cast<std::size_t>(chord) * 7 + static_cast<std::size_t>(voice) * 3 + channel) % 5));
                value += 0.2 * std::sin(2.0 * std::numbers::pi * frequency * t);
            }
            noise = noise * 1664525u + 1013904223u;
            value += 0.05 * (static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) - 0.5);
            // Cannot overflow: the voices and noise reach at most 0.625, and 0.625 * 0.8 is half
            // of full scale.
            samples[frame * channels + channel] = static_cast<std::int16_t>(std::lround(value * 32767.0 * 0.8));
        }
    }
    return samples;
}

} // namespace audio_fixtures

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio_fixtures {

struct Mp3Options {
    int sampleRate = 44100;
    int channels = 2;
    double seconds = 2.0;
    int kilobitsPerSecond = 128;
    // The LAME/Info header frame tells decoders the exact length and the encoder's delay and padding.
    bool infoTag = true;
};

// A deterministic, busy signal (chords that change every few hundred milliseconds over quiet noise),
// so that a position off by a single sample shows in the decoded output. Interleaved when stereo.
std::vector<std::int16_t> TestSignal(const Mp3Options& options);

// TestSignal encoded as an MP3 file with LAME, in memory.
std::string EncodeTestMp3(const Mp3Options& options);

} // namespace audio_fixtures

namespace audio_fixtures {

// Every set of options the tests encode. Where no encoder can be built (the Windows build), the
// build for the building machine writes these files beforehand and EncodeTestMp3 reads them back.
const std::vector<Mp3Options>& FixtureCatalogue();

// The file name of the encoded fixture for `options`, e.g. "r44100-c2-ms2000-k128-info.mp3".
std::string FixtureFileName(const Mp3Options& options);

} // namespace audio_fixtures

/*
 * Lists the option sets of the test MP3s and builds a file name from the settings of a set, so
 * that sets differing in one of these get files of their own.
 */
#include "mp3_fixture.h"

#include <cmath>

namespace audio_fixtures {

const std::vector<Mp3Options>& FixtureCatalogue() {
    static const std::vector<Mp3Options> catalogue = {
        Mp3Options{},
        Mp3Options{.seconds = 1.0},
        Mp3Options{.seconds = 3.0},
        Mp3Options{.seconds = 60.0, .kilobitsPerSecond = 64},
        Mp3Options{.infoTag = false},
        Mp3Options{.sampleRate = 48000, .seconds = 0.5},
        Mp3Options{.sampleRate = 48000, .seconds = 1.0},
        Mp3Options{.sampleRate = 22050, .channels = 1, .kilobitsPerSecond = 64},
        Mp3Options{.sampleRate = 22050, .channels = 1, .seconds = 1.5, .kilobitsPerSecond = 64},
    };
    return catalogue;
}

// The length goes in as rounded milliseconds, which keeps a decimal point out of the name: 22050
// Hz, mono, 1.5 s, 64 kbit/s with the info frame gives "r22050-c1-ms1500-k64-info.mp3".
std::string FixtureFileName(const Mp3Options& options) {
    return "r" + std::to_string(options.sampleRate) + "-c" + std::to_string(options.channels) + "-ms" +
           std::to_string(std::lround(options.seconds * 1000.0)) + "-k" + std::to_string(options.kilobitsPerSecond) +
           (options.infoTag ? "-info" : "-noinfo") + ".mp3";
}

} // namespace audio_fixtures

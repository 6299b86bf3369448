/*
 * Decodes the demo's MP3 from the build tree into the samples that captured sound is compared
 * with, and cuts ranges out of them.
 */
#include "decoded_music.h"

#include "audio/mp3_decoder.h"
#include "headless_demo.h"
#include "program_runner.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <span>
#include <string>

namespace capture_test {

std::vector<std::int16_t> DecodedMusic() {
    std::ifstream in(BuildDirectory() / "dat" / "vertical-cosmos_34.mp3", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto decoder = audio::Mp3Decoder::Open(std::as_bytes(std::span(file.data(), file.size())));
    if (!decoder) {
        return {};
    }
    EXPECT_EQ(decoder->SampleRate(), capture::HeadlessDemo::kSampleRate);
    std::vector<std::int16_t> samples(2 * decoder->LengthFrames());
    // Read may give fewer sample frames than LengthFrames promised; cutting to its count leaves no
    // zeros at the end.
    samples.resize(2 * decoder->Read(samples.data(), decoder->LengthFrames()));
    return samples;
}

std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& samples, std::int64_t first, std::int64_t end) {
    // Two values per frame: [10, 12) takes values 20 to 23.
    return {samples.begin() + 2 * first, samples.begin() + 2 * end};
}

} // namespace capture_test

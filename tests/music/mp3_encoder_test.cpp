#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <fstream>
#include <string>

#include "external_tools.h"
#include "support/temp_dir.h"

#include "synth/mp3_encoder.h"

namespace {

TEST(EncodeMp3, WritesConstantBitRateFramesWithAnInfoTag) {
    music::StereoBuffer audio(music::SecondsToFrame(2.0));
    for (std::size_t i = 0; i < audio.Frames(); ++i) {
        const double t = static_cast<double>(i) / music::kSampleRate;
        audio.left[i] = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
        audio.right[i] = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * 660.0 * t));
    }
    const std::vector<std::uint8_t> mp3 = music::EncodeMp3(audio, 192);
    ASSERT_GT(mp3.size(), 4u);
    // Frame header: sync, MPEG-1 Layer III without CRC, 192 kbit/s (index 11), 44.1 kHz (index 0),
    // joint stereo.
    EXPECT_EQ(mp3[0], 0xFF);
    EXPECT_EQ(mp3[1], 0xFB);
    EXPECT_EQ(mp3[2] >> 4, 11);
    EXPECT_EQ((mp3[2] >> 2) & 3, 0);
    EXPECT_EQ(mp3[3] >> 6, 1);
    // The first frame carries the "Info" tag (constant bit rate) after the side information.
    const std::string firstFrame(mp3.begin(), mp3.begin() + 200);
    EXPECT_EQ(firstFrame.substr(36, 4), "Info");
    // About 24,000 bytes a second, plus the tag frame and the encoder's padding.
    EXPECT_NEAR(static_cast<double>(mp3.size()), 2.0 * 24000.0, 2000.0);
}

TEST(EncodeMp3, KeepsTheLevelItWasGiven) {
    // A half-scale 1 kHz tone must decode at half scale (LAME's presets would lower it by 0.3 dB).
    music::StereoBuffer audio(music::SecondsToFrame(3.0));
    for (std::size_t i = 0; i < audio.Frames(); ++i) {
        const double t = static_cast<double>(i) / music::kSampleRate;
        audio.left[i] = audio.right[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * t));
    }
    const std::vector<std::uint8_t> mp3 = music::EncodeMp3(audio, 192);
    testing_support::ScopedWorkingDirectory dir;
    {
        std::ofstream file("tone.mp3", std::ios::binary);
        file.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    }
    const std::vector<float> decoded = music_test::DecodeStereo((dir.Path() / "tone.mp3").string());
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 2 * 44100; i < decoded.size() - 2 * 22050; ++i, ++count) sum += static_cast<double>(decoded[i]) * decoded[i];
    const double rmsDb = 10.0 * std::log10(sum / static_cast<double>(count));
    EXPECT_NEAR(rmsDb, 20.0 * std::log10(0.5 / std::sqrt(2.0)), 0.05);
}

TEST(EncodeMp3, RefusesABitRateLayerIIIDoesNotHave) {
    music::StereoBuffer audio(music::SecondsToFrame(0.1));
    EXPECT_THROW(music::EncodeMp3(audio, 191), std::runtime_error);
}

}  // namespace

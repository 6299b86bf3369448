#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "synth/mastering.h"

namespace {

using music::StereoBuffer;

StereoBuffer Tone(double hz, double amplitudeL, double amplitudeR, double seconds, double phase = 0.0) {
    StereoBuffer b(music::SecondsToFrame(seconds));
    for (std::size_t i = 0; i < b.Frames(); ++i) {
        const double s = std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / music::kSampleRate + phase);
        b.left[i] = static_cast<float>(amplitudeL * s);
        b.right[i] = static_cast<float>(amplitudeR * s);
    }
    return b;
}

TEST(IntegratedLoudness, MatchesTheReferenceTones) {
    const double a23 = music::DbToGain(-23.0);
    const struct {
        const char* what;
        StereoBuffer audio;
        double lufs;
    } cases[] = {
        // The standard's calibration: a 1 kHz sine at -23 dBFS in both channels reads -23 LUFS.
        {"1 kHz both channels", Tone(1000.0, a23, a23, 10.0), -23.0},
        {"1 kHz one channel", Tone(1000.0, a23, 0.0, 10.0), -26.0},
        // The head's high shelf adds about 3.4 dB at 10 kHz at this rate (ffmpeg's meter agrees).
        {"10 kHz", Tone(10000.0, a23, a23, 10.0), -19.65},
    };
    for (const auto& c : cases) EXPECT_NEAR(music::IntegratedLoudness(c.audio), c.lufs, 0.15) << c.what;
}

TEST(IntegratedLoudness, GatesSilenceAndIgnoresQuietPassages) {
    const double a23 = music::DbToGain(-23.0);
    StereoBuffer tone = Tone(1000.0, a23, a23, 10.0);
    StereoBuffer withPauses(tone.Frames() * 3);
    StereoBuffer quiet = Tone(1000.0, a23 / 100.0, a23 / 100.0, 10.0);  // 40 dB down: below the relative gate
    for (std::size_t i = 0; i < tone.Frames(); ++i) {
        withPauses.left[i] = tone.left[i];
        withPauses.right[i] = tone.right[i];
        withPauses.left[i + 2 * tone.Frames()] = quiet.left[i];
        withPauses.right[i + 2 * tone.Frames()] = quiet.right[i];
    }
    EXPECT_NEAR(music::IntegratedLoudness(withPauses), -23.0, 0.15);
    EXPECT_TRUE(std::isinf(music::IntegratedLoudness(StereoBuffer(441000))));
}

TEST(TruePeak, FindsThePeakBetweenSamples) {
    // A quarter-rate sine sampled 45 degrees off its crest never stores a sample above 0.707.
    const StereoBuffer b = Tone(music::kSampleRate / 4.0, 1.0, 0.5, 1.0, std::numbers::pi / 4.0);
    float samplePeak = 0.0f;
    for (float s : b.left) samplePeak = std::max(samplePeak, std::fabs(s));
    EXPECT_NEAR(samplePeak, 0.7071f, 1e-3f);
    EXPECT_NEAR(music::TruePeak(b), 1.0, 0.02);
}

TEST(LimitTruePeak, HoldsTheCeilingAndLeavesQuietPartsAlone) {
    // Quiet tone, a loud burst in the middle, quiet again.
    StereoBuffer b = Tone(440.0, 0.2, 0.2, 3.0);
    const StereoBuffer original = b;
    for (std::size_t i = music::SecondsToFrame(1.0); i < music::SecondsToFrame(1.5); ++i) {
        b.left[i] *= 8.0f;
        b.right[i] *= 6.0f;
    }
    const double ceiling = music::DbToGain(-2.0);
    music::LimitTruePeak(b, ceiling, 0.003, 0.09);
    EXPECT_LE(music::TruePeak(b), ceiling * 1.002);
    // Well away from the burst the signal is untouched.
    for (std::size_t i = 0; i < music::SecondsToFrame(0.9); ++i) ASSERT_EQ(b.left[i], original.left[i]) << i;
    const std::size_t after = music::SecondsToFrame(2.5);
    EXPECT_NEAR(b.left[after], original.left[after], 1e-3);
}

TEST(Master, ReachesTheTargetUnderTheCeiling) {
    StereoBuffer b = Tone(220.0, 0.05, 0.05, 5.0);
    for (std::size_t i = 0; i < b.Frames(); i += 22050) b.left[i] = 0.6f;  // clicks that must be limited
    const music::MasterFigures figures = music::Master(b, -14.0, -2.0);
    EXPECT_NEAR(figures.loudnessLufs, -14.0, 0.1);
    EXPECT_NEAR(music::IntegratedLoudness(b), figures.loudnessLufs, 1e-9);
    EXPECT_LE(figures.truePeakDb, -2.0);
}

}  // namespace

/*
 * Steps the synthesizer's building blocks sample by sample and compares the result with figures
 * known from theory. Each test builds its own generators, envelopes or filters, so no state passes
 * between tests. The oscillators, the noise and the filter keep state from call to call, so their
 * samples must be drawn in order, while the envelope is asked for its level at a given time. The
 * sawtooth is judged by its spectrum, the others directly by their values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "synth/dsp.h"

namespace {

using music::kSampleRate;

TEST(Pitch, EqualTemperamentFromA440) {
    // Note 69 is 440 Hz and 12 notes double or halve it, so 81 gives 880 and 57 gives 220; note 60
    // is 440 * 2^(-9/12) = 261.6256.
    const struct {
        double note;
        double hz;
    } cases[] = {{69, 440.0}, {81, 880.0}, {57, 220.0}, {60, 261.6256}, {38, 73.4162}, {28, 41.2034}};
    for (const auto& c : cases) EXPECT_NEAR(music::MidiToHz(c.note), c.hz, 1e-3) << c.note;
}

// Power spectrum of a Hann-windowed block, bin k at k * rate / size.
std::vector<double> PowerSpectrum(const std::vector<float>& x) {
    // A direct transform costs n * n / 2 steps, about 10 million for 4410 samples, but takes any
    // block size. Real input mirrors its spectrum, so the lower half is enough.
    const std::size_t n = x.size();
    std::vector<double> power(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
            sum += w * x[i] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k * i) / static_cast<double>(n));
        }
        power[k] = std::norm(sum);
    }
    return power;
}

TEST(SawOscillator, IsInTuneAndKeepsAliasesOutOfTheAudibleBand) {
    // 4410 samples = 0.1 s: bins fall every 10 Hz, so every harmonic lands on a bin.
    constexpr std::size_t kSize = 4410;
    for (double hz : {1000.0, 3000.0}) {
        SCOPED_TRACE(hz);
        music::SawOscillator saw(hz, 0.0);
        std::vector<float> block(kSize);
        for (float& s : block) s = saw.Next();
        const std::vector<double> power = PowerSpectrum(block);
        // Distance between harmonics in 10 Hz bins: 100 for 1000 Hz, 300 for 3000 Hz.
        const auto harmonicStep = static_cast<std::size_t>(hz / 10.0);
        double harmonics = 0.0, aliasesBelow5k = 0.0;
        std::size_t loudest = 1;
        // Bin 0 is left out because a constant offset is neither a harmonic nor an alias.
        for (std::size_t k = 1; k < power.size(); ++k) {
            if (power[k] > power[loudest]) loudest = k;
            // With a step of 100, bins 99, 100 and 101 have offsets 99, 0 and 1 and count as
            // harmonic; bin 102 does not.
            const std::size_t offset = k % harmonicStep;
            const bool harmonic = offset <= 1 || offset + 1 >= harmonicStep;  // with the window's side bins
            if (harmonic) harmonics += power[k];
            else if (k * 10 < 5000) aliasesBelow5k += power[k];
        }
        EXPECT_EQ(loudest, harmonicStep) << "fundamental not at " << hz << " Hz";
        // A naive sawtooth folds its upper harmonics down to about -20 dB here, heard as
        // inharmonic whistles; the band-limited one keeps them out of hearing.
        EXPECT_LT(10.0 * std::log10(aliasesBelow5k / harmonics), -50.0);
    }
}

TEST(SineOscillator, StaysAtUnitAmplitudeForAMinute) {
    music::SineOscillator sine(440.0, 0.0);
    float peak = 0.0f;
    const auto count = static_cast<std::size_t>(60.0 * kSampleRate);
    for (std::size_t i = 0; i < count; ++i) {
        const float s = sine.Next();
        // Only the last 1000 samples are looked at, about ten cycles, so a level that drifted up
        // or down over the minute shows.
        if (i + 1000 >= count) peak = std::max(peak, std::fabs(s));
    }
    EXPECT_NEAR(peak, 1.0f, 1e-4f);
}

TEST(Noise, IsRepeatableAndWithinRange) {
    music::Noise a(42), b(42), c(43);
    bool differs = false;
    double sum = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const float x = a.Next();
        ASSERT_EQ(x, b.Next());
        // The |= does not short-circuit, so c is drawn on every pass and the three generators stay
        // in step.
        differs |= x != c.Next();
        ASSERT_GE(x, -1.0f);
        ASSERT_LT(x, 1.0f);
        sum += x;
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(sum / 100000.0, 0.0, 0.01);
}

TEST(Adsr, StartsAndEndsAtZeroWithoutJumps) {
    // The all-zero entry is the edge case: with no times given, the level must still begin and end
    // at zero without a jump.
    const music::Adsr envelopes[] = {{0.005, 0.1, 0.7, 0.05}, {4.5, 1.0, 1.0, 0.5}, {0.0, 0.0, 0.0, 0.0}};
    for (const music::Adsr& env : envelopes) {
        const double length = 0.8;
        EXPECT_EQ(env.Level(0.0, length), 0.0);
        EXPECT_EQ(env.Level(env.End(length), length), 0.0);
        double previous = 0.0;
        for (double t = 0.0; t <= env.End(length); t += 1.0 / kSampleRate) {
            const double level = env.Level(t, length);
            // Even the shortest envelope moves by less than 1/100 of full scale per sample.
            ASSERT_LT(std::fabs(level - previous), 0.01) << "jump at " << t;
            previous = level;
        }
    }
}

TEST(StateVariableFilter, PassesBelowAndCutsAboveTheCutoff) {
    // With this Q a second-order low-pass is 3 dB down at its cutoff and falls by 40 dB per
    // decade, hence about -3 dB at 1000 Hz and -40 dB or lower at 10000 Hz.
    const struct {
        double hz;
        double minDb, maxDb;
    } cases[] = {{100.0, -0.5, 0.5}, {1000.0, -3.5, -2.5}, {10000.0, -50.0, -39.0}};  // at least analogue-steep
    for (const auto& c : cases) {
        music::StateVariableFilter filter;
        filter.Set(1000.0, 0.70710678);
        music::SineOscillator sine(c.hz, 0.0);
        double peak = 0.0;
        for (int i = 0; i < 44100; ++i) {
            const double y = filter.Low(sine.Next());
            // The first half of the run is skipped so that the filter's settling does not count
            // towards the peak.
            if (i > 22050) peak = std::max(peak, std::fabs(y));
        }
        const double db = 20.0 * std::log10(peak);
        EXPECT_GE(db, c.minDb) << c.hz;
        EXPECT_LE(db, c.maxDb) << c.hz;
    }
}

}  // namespace

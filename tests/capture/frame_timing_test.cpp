/*
 * Pins down the arithmetic that links frame numbers, microseconds and audio samples, using tables
 * of exact values plus relations that must hold between neighbouring frames. The functions under
 * test are called with plain numbers, and the tests share no state of their own.
 */
#include "frame_timing.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using capture::Microseconds;

TEST(FrameTiming, FrameTimesAreWholeMicrosecondsRoundedDown) {
    struct Case {
        std::int64_t frame;
        int fps;
        Microseconds time;
    };
    // Times come from the frame number, not from adding up a rounded step: frame 3 at 60 is 50000,
    // where three steps of 16666 would give 49998.
    for (const Case& c : {Case{0, 60, 0}, Case{1, 60, 16666}, Case{2, 60, 33333}, Case{3, 60, 50000},
                          Case{3600, 60, 60'000'000}, Case{1, 24, 41666}, Case{1, 7, 142857},
                          Case{420, 7, 60'000'000}, Case{1, 1000, 1000}}) {
        EXPECT_EQ(capture::FrameTime(c.frame, c.fps), c.time) << c.frame << " at " << c.fps;
    }
}

TEST(FrameTiming, RangesStartAtTheFirstFrameShownAtOrAfterTheTime) {
    struct Case {
        Microseconds time;
        int fps;
        std::int64_t atOrAfter;
        std::int64_t shownAt;
    };
    // The two answers part at the rounding: frame 1 at 60 has the time 16666, so it is at or after
    // 16666, but 16666 * 60 / 1000000 is just below 1, so frame 0 still shows. One microsecond
    // later frame 1 is shown and the next to start is 2.
    for (const Case& c :
         {Case{0, 60, 0, 0}, Case{16666, 60, 1, 0}, Case{16667, 60, 2, 1}, Case{10'000'000, 60, 600, 600},
          Case{10'000'001, 60, 601, 600}, Case{60'000'000, 60, 3600, 3600}, Case{500'000, 24, 12, 12},
          Case{520'000, 24, 13, 12}}) {
        EXPECT_EQ(capture::FirstFrameAtOrAfter(c.time, c.fps), c.atOrAfter) << c.time << " at " << c.fps;
        EXPECT_EQ(capture::FrameShownAt(c.time, c.fps), c.shownAt) << c.time << " at " << c.fps;
        // The frame found is shown at or after the time, and the one before it is not.
        EXPECT_GE(capture::FrameTime(c.atOrAfter, c.fps), c.time);
        if (c.atOrAfter > 0) {
            EXPECT_LT(capture::FrameTime(c.atOrAfter - 1, c.fps), c.time);
        }
    }
}

TEST(FrameTiming, FramesShareTheSamplesOfARangeWithoutGapOrOverlap) {
    constexpr std::int64_t kRate = 44100;
    for (int fps : {1, 7, 24, 25, 30, 50, 59, 60, 144, 1000}) {
        std::int64_t total = 0;
        const std::int64_t frames = 60LL * fps;
        for (std::int64_t k = 0; k < frames; ++k) {
            const std::int64_t samples = capture::SamplesOf(k, fps, kRate);
            // Every frame carries its fair share, never more than one sample off.
            EXPECT_GE(samples, kRate / fps);
            EXPECT_LE(samples, kRate / fps + 1);
            // total still excludes this frame, so it is where the frame has to start for the
            // ranges to join up.
            EXPECT_EQ(capture::FirstSampleOf(k, fps, kRate), total) << "frame " << k << " at " << fps;
            total += samples;
        }
        // A whole minute is exactly a minute of music, whatever the frame rate.
        EXPECT_EQ(total, 60 * kRate) << fps;
    }
    EXPECT_EQ(capture::SamplesOf(0, 60, kRate), 735);
    // 44100 / 24 is 1837.5: frame 0 takes samples 0 to 1836 and frame 1 takes 1837 to 3674, one
    // more.
    EXPECT_EQ(capture::SamplesOf(0, 24, kRate), 1837);
    EXPECT_EQ(capture::SamplesOf(1, 24, kRate), 1838);
}

TEST(FrameTiming, ParsesSecondsExactlyToTheMicrosecond) {
    struct Case {
        const char* text;
        std::optional<Microseconds> time;
    };
    // The limit is a day, 86400 s, itself included. A seventh decimal is refused rather than
    // rounded, and the last row is too large for 64 bits.
    for (const Case& c : {Case{"0", 0},
                          Case{"12", 12'000'000},
                          Case{"12.5", 12'500'000},
                          Case{"0.016667", 16667},
                          Case{".5", 500'000},
                          Case{"5.", 5'000'000},
                          Case{"60.000000", 60'000'000},
                          Case{"0.1", 100'000},
                          Case{"86400", 86'400'000'000},
                          Case{"", std::nullopt},
                          Case{".", std::nullopt},
                          Case{"-1", std::nullopt},
                          Case{"1e3", std::nullopt},
                          Case{"0.0000001", std::nullopt},
                          Case{"1.2.3", std::nullopt},
                          Case{"12s", std::nullopt},
                          Case{" 1", std::nullopt},
                          Case{"nan", std::nullopt},
                          Case{"86400.000001", std::nullopt},
                          Case{"99999999999999999999", std::nullopt}}) {
        EXPECT_EQ(capture::ParseSeconds(c.text), c.time) << '"' << c.text << '"';
    }
}

TEST(FrameTiming, FormatsSecondsInTheirShortestForm) {
    EXPECT_EQ(capture::FormatSeconds(0), "0");
    EXPECT_EQ(capture::FormatSeconds(60'000'000), "60");
    EXPECT_EQ(capture::FormatSeconds(12'500'000), "12.5");
    EXPECT_EQ(capture::FormatSeconds(16666), "0.016666");
    // The fraction is six digits wide before trailing zeros go: 1'000'010 is 1 and 000010, which
    // leaves 1.00001.
    EXPECT_EQ(capture::FormatSeconds(1'000'010), "1.00001");
}

} // namespace

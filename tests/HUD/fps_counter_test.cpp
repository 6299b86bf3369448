/*
 * Drives FpsCounter with a clock that the tests move by hand, so that no result depends on real
 * time. StartedAt installs the clock and starts the counter; each test then sets g_now and calls
 * Frame. The counter publishes a rate when a 500 ms period has passed, then starts the next period
 * with a frame count of 0.
 */
#include "HUD/fps_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The millisecond clock the counter reads in these tests.
std::uint32_t g_now = 0;
std::uint32_t FakeClock() { return g_now; }

// The clock has to be set before Start, because Start takes its first reading from it.
FpsCounter StartedAt(std::uint32_t now) {
    FpsCounter counter;
    counter.m_clock = FakeClock;
    g_now = now;
    counter.Start();
    return counter;
}

TEST(FpsCounter, FramesOfOneHalfSecondPeriod) {
    struct Case {
        int frames;
        std::int32_t fps;
    };
    for (const Case c : std::vector<Case>{{75, 150}, {40, 80}, {20, 40}, {10, 20}, {1, 2}}) {
        SCOPED_TRACE(c.frames);
        FpsCounter counter = StartedAt(1000);
        // These frames stay inside the period: with 75 frames the last of them falls at 1000 + 74
        // * 499 / 75 = 1492.
        for (int i = 1; i < c.frames; ++i) {
            g_now = 1000 + static_cast<std::uint32_t>(i * 499 / c.frames);
            counter.Frame();
            ASSERT_EQ(counter.m_fps, 0) << "before the period ends";
        }
        // Exactly 500 ms ends the period, and the frame that ends it is counted too: 75 frames in
        // half a second give 150.
        g_now = 1500;
        counter.Frame();
        EXPECT_EQ(counter.m_fps, c.fps);
        EXPECT_EQ(counter.m_frameCount, 0);
        EXPECT_EQ(counter.m_startTime, 1500u);
    }
}

TEST(FpsCounter, ALatePeriodStillCountsItsFramesOverHalfASecond) {
    FpsCounter counter = StartedAt(0);
    for (int i = 0; i < 9; ++i) {
        counter.Frame();
    }
    g_now = 2000; // a frame that took long: the frames count as if in 500 ms
    counter.Frame();
    EXPECT_EQ(counter.m_fps, 20);
}

TEST(FpsCounter, KeepsCountingWhenTheMillisecondCounterWrapsAround) {
    struct Case {
        const char* name;
        std::uint32_t start;
    };
    // The starts lie 256, 496 and 1 ms before the wrap. Comparing the time with start + 500 would
    // fail for the first: that sum wraps to 244, and the time half a period in is already larger.
    // An unsigned difference gives the right span in every case.
    for (const Case c : {Case{"period ends across the wrap", 0xFFFFFF00u},
                         Case{"end of period is just past the wrap", 0xFFFFFE10u},
                         Case{"period starts at the last millisecond", 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.name);
        FpsCounter counter = StartedAt(c.start);
        // Half a period in: nothing yet, however the sum wraps.
        g_now = c.start + 250u;
        counter.Frame();
        EXPECT_EQ(counter.m_fps, 0);
        // With the frame before and the one after, this makes 60 frames, hence 120.
        for (int i = 0; i < 58; ++i) {
            counter.Frame();
        }
        g_now = c.start + 500u;
        counter.Frame();
        EXPECT_EQ(counter.m_fps, 120);
        EXPECT_EQ(counter.m_startTime, c.start + 500u);
    }
}

TEST(FpsCounter, StartsWithNoResult) {
    FpsCounter counter = StartedAt(777);
    EXPECT_EQ(counter.m_fps, 0);
    EXPECT_EQ(counter.m_frameCount, 0);
    EXPECT_EQ(counter.m_periodMs, 500);
    EXPECT_EQ(counter.m_startTime, 777u);
}

} // namespace

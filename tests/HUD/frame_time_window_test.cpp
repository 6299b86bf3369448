/*
 * Feeds FrameTimeWindow with the end times of frames and checks its summary of the second before
 * the latest one. An interval lies between two neighbouring ends and counts when both are inside
 * that second. The tests cover too few frames, missed refreshes, a wrapping clock and more frames
 * than the window holds.
 */
#include "HUD/frame_time_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FrameTimeWindow, SummarisesTheFramesOfTheLastSecond) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> frameEnds;
        double refreshPeriodMs;
        FrameTimeWindow::Summary expected;
    };
    std::vector<std::uint32_t> steady;
    for (std::uint32_t t = 0; t <= 2000; t += 16) {
        steady.push_back(t);
    }
    std::vector<std::uint32_t> acrossTheWrap;
    for (std::uint32_t i = 0; i < 5; ++i) {
        // The unsigned sum wraps, so i = 2 gives 4, yet each gap is still 10 ms.
        acrossTheWrap.push_back(0xFFFFFFF0u + i * 10); // 40 ms past the wrap at the end
    }
    // The steady ends from 1008 to 2000 are 63, so there are 62 intervals. The gaps 17, 16, 34 and
    // 16 average 83 / 4 = 20.75; at a refresh of 16.7 ms the 34 is a miss but the 17 is not. The
    // gap of 900 ms counts as one miss, however many refreshes it spans.
    const Case cases[] = {
        {"no frame yet", {}, 16.7, {}},
        {"a single frame", {100}, 16.7, {}},
        {"steady 16 ms, only the last second counts", steady, 16.7, {62, 16.0, 16.0, 16.0, 0}},
        {"one frame missed the refresh", {0, 17, 33, 67, 83}, 16.7, {4, 16.0, 20.75, 34.0, 1}},
        {"without vertical sync nothing is missed", {0, 17, 33, 67, 83}, 0.0, {4, 16.0, 20.75, 34.0, 0}},
        {"older than a second is left out", {0, 500, 1400, 1410}, 16.7, {2, 10.0, 455.0, 900.0, 1}},
        {"the millisecond clock wraps", acrossTheWrap, 16.7, {4, 10.0, 10.0, 10.0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTimeWindow window;
        for (const std::uint32_t end : c.frameEnds) {
            window.Frame(end);
        }
        const FrameTimeWindow::Summary summary = window.LastSecond(c.refreshPeriodMs);
        EXPECT_EQ(summary.intervals, c.expected.intervals);
        EXPECT_DOUBLE_EQ(summary.minimumMs, c.expected.minimumMs);
        EXPECT_DOUBLE_EQ(summary.meanMs, c.expected.meanMs);
        EXPECT_DOUBLE_EQ(summary.maximumMs, c.expected.maximumMs);
        EXPECT_EQ(summary.missed, c.expected.missed);
    }
}

TEST(FrameTimeWindow, KeepsItsLastFramesWhenMoreComeThanItHolds) {
    FrameTimeWindow window;
    for (std::uint32_t t = 0; t < 5000; ++t) {
        window.Frame(t); // a thousand frames a second and more
    }
    const FrameTimeWindow::Summary summary = window.LastSecond(0.0);
    // The last end is 4999, and the one at 3999, exactly a second older, still counts: 1001 ends,
    // 1000 intervals. The window therefore has to keep at least that many.
    EXPECT_EQ(summary.intervals, 1000);
    EXPECT_DOUBLE_EQ(summary.meanMs, 1.0);
}

} // namespace

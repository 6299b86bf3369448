#pragma once

#include <cstdint>

// Counts frames over periods of m_periodMs milliseconds of the millisecond clock and turns each
// period's count into frames per second.
class FpsCounter {
public:
    using Clock = std::uint32_t (*)();

    FpsCounter();

    // Starts the first period now: no result yet (0), no frames counted.
    void Start();
    // Counts this frame; once the period is over, computes m_fps and starts the next period.
    void Frame();

    std::int32_t m_fps = 0;
    std::int32_t m_frameCount = 0;
    std::int32_t m_periodMs = 500;
    std::uint32_t m_startTime = 0;
    // The millisecond clock (platform::TimeGetTime; tests put a clock of their own here).
    Clock m_clock;
};

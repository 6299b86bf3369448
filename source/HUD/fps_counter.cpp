#include "HUD/fps_counter.h"

#include "platform/timer.h"

FpsCounter::FpsCounter() : m_clock(platform::TimeGetTime) {}

void FpsCounter::Start() {
    m_fps = 0;
    m_frameCount = 0;
    m_startTime = m_clock();
}

void FpsCounter::Frame() {
    ++m_frameCount;
    // Elapsed time as an unsigned difference, so that the period still ends when the 32-bit
    // millisecond counter wraps around.
    const std::uint32_t elapsed = m_clock() - m_startTime;
    if (m_periodMs > 0 && elapsed >= static_cast<std::uint32_t>(m_periodMs)) {
        m_fps = static_cast<std::int32_t>(static_cast<std::int64_t>(m_frameCount) * 1000 / m_periodMs);
        m_frameCount = 0;
        m_startTime = m_clock();
    }
}

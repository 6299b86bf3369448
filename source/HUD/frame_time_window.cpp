/*
 * Keeps frame end times in a ring and, on request, walks back from the newest one to summarise the
 * intervals that lie wholly within the last 1000 ms. With frames at 0, 400, 900 and 1500, only 900
 * to 1500 counts, as 400 is 1100 ms back.
 */
#include "HUD/frame_time_window.h"

#include <algorithm>

void FrameTimeWindow::Frame(std::uint32_t nowMs) {
    m_times[m_next] = nowMs;
    // Once the ring is full, this slot holds the oldest time and is overwritten next.
    m_next = (m_next + 1) % kCapacity;
    m_count = std::min(m_count + 1, kCapacity);
}

FrameTimeWindow::Summary FrameTimeWindow::LastSecond(double refreshPeriodMs) const {
    Summary summary;
    if (m_count < 2) {
        return summary;
    }
    const std::uint32_t latest = m_times[(m_next + kCapacity - 1) % kCapacity];
    double total = 0.0;
    for (std::size_t back = 1; back < m_count; ++back) {
        const std::uint32_t end = m_times[(m_next + kCapacity - back) % kCapacity];
        const std::uint32_t start = m_times[(m_next + kCapacity - back - 1) % kCapacity];
        // Unsigned differences keep counting across the clock's wrap.
        if (latest - start > 1000) {
            break;
        }
        const double interval = static_cast<double>(end - start);
        summary.minimumMs = summary.intervals == 0 ? interval : std::min(summary.minimumMs, interval);
        summary.maximumMs = std::max(summary.maximumMs, interval);
        total += interval;
        ++summary.intervals;
        // At a period of 16 ms the limit is 24: an interval of 25 is missed, 24 is not.
        if (refreshPeriodMs > 0.0 && interval > 1.5 * refreshPeriodMs) {
            ++summary.missed;
        }
    }
    summary.meanMs = summary.intervals > 0 ? total / summary.intervals : 0.0;
    return summary;
}

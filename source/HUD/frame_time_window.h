#pragma once

#include <array>
#include <cstdint>

// The frames of the last second on the millisecond clock: how long they took (shortest, mean,
// longest) and how many of them missed the display's refresh. A fixed ring, so that counting a
// frame never allocates.
class FrameTimeWindow {
public:
    struct Summary {
        // Intervals between the frames within the last second; the times below are 0 without any.
        int intervals = 0;
        double minimumMs = 0.0;
        double meanMs = 0.0;
        double maximumMs = 0.0;
        // Intervals longer than one and a half refresh periods: a present that waited for a later
        // refresh than the one after its predecessor's.
        int missed = 0;
    };

    // Counts a frame that ended at `nowMs`.
    void Frame(std::uint32_t nowMs);
    // The last second up to the latest frame; `refreshPeriodMs` 0 counts no missed frames.
    Summary LastSecond(double refreshPeriodMs) const;

private:
    static constexpr std::size_t kCapacity = 1024;
    std::array<std::uint32_t, kCapacity> m_times{};
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};

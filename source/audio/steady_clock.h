#pragma once

#include <cstdint>
#include <functional>

namespace audio {

// Nanoseconds on the monotonic clock that drives the demo time.
std::int64_t SteadyClockNow();

// Stands another time source in for the monotonic clock while the object lives: tests step it by hand,
// and a frame-exact capture advances it by exactly one frame per frame.
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(std::function<std::int64_t()> now);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
    std::function<std::int64_t()> m_previous;
};

} // namespace audio

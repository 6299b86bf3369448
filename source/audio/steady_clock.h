#pragma once

#include <cstdint>
#include <functional>

namespace audio {

// Nanoseconds on the monotonic clock that drives the demo time, less the time the viewer was away
// (platform/presence.h).
std::int64_t SteadyClockNow();

// What a stand-in time source stands for.
enum class ClockSource {
    // Time passing as on the monotonic clock, only simulated: the demo clock follows the music heard
    // on a real-time output just as it does on the real clock.
    Simulated,
    // Exactly one frame per frame, for frame-exact pictures: the demo clock takes these steps as
    // they are and never leans towards a real-time output, whose music plays beside it.
    FrameStepped,
};

// Stands another time source in for the monotonic clock while the object lives: tests step it by hand,
// and a frame-exact capture advances it by exactly one frame per frame.
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(std::function<std::int64_t()> now, ClockSource source = ClockSource::Simulated);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
    std::function<std::int64_t()> m_previous;
    ClockSource m_previousSource;
};

// Where a frame-stepped time source starts, in nanoseconds: far from 0, so that no difference the
// demo takes of two readings can meet a boundary.
inline constexpr std::int64_t kSteppedClockOrigin = 1'000'000'000'000;

// Whether the time source now standing in is a frame-stepped one.
bool ClockIsFrameStepped();

} // namespace audio

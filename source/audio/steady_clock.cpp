#include "audio/steady_clock.h"

#include "platform/presence.h"

#include <chrono>
#include <utility>

namespace audio {
namespace {

std::function<std::int64_t()>& Override() {
    static std::function<std::int64_t()> now;
    return now;
}

ClockSource& OverrideSource() {
    static ClockSource source = ClockSource::Simulated;
    return source;
}

} // namespace

std::int64_t SteadyClockNow() {
    if (const auto& now = Override()) {
        return now();
    }
    // Time the viewer spent away from a page is no demo time: the clock stands still meanwhile, as
    // the music does.
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() - platform::NanosecondsAway();
}

ScopedClockOverride::ScopedClockOverride(std::function<std::int64_t()> now, ClockSource source)
    : m_previous(std::exchange(Override(), std::move(now))), m_previousSource(std::exchange(OverrideSource(), source)) {}

ScopedClockOverride::~ScopedClockOverride() {
    Override() = std::move(m_previous);
    OverrideSource() = m_previousSource;
}

bool ClockIsFrameStepped() {
    // An empty function leaves the real clock running, whatever the kind says.
    return Override() && OverrideSource() == ClockSource::FrameStepped;
}

} // namespace audio

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Frame and sample positions of a capture, all in integers: frame k is shown at k / fps seconds and
// carries the audio samples from k * rate / fps (rounded down) up to the next frame's first sample.
// Nothing is summed, so nothing drifts: the audio of frames [a, b) is exactly the samples
// [FirstSampleOf(a), FirstSampleOf(b)) of the music, whatever the frame rate.
namespace capture {

// Demo time in whole microseconds, the unit the demo clock counts in.
using Microseconds = std::int64_t;

inline constexpr Microseconds kMicrosecondsPerSecond = 1'000'000;
// The demo ends by itself at 60 s.
inline constexpr Microseconds kDemoLength = 60 * kMicrosecondsPerSecond;

// The demo clock at frame `frame`: k / fps seconds rounded down to a whole microsecond.
constexpr Microseconds FrameTime(std::int64_t frame, std::int64_t fps) {
    return frame * kMicrosecondsPerSecond / fps;
}

// The first frame shown at or after `time`.
constexpr std::int64_t FirstFrameAtOrAfter(Microseconds time, std::int64_t fps) {
    return (time * fps + kMicrosecondsPerSecond - 1) / kMicrosecondsPerSecond;
}

// The frame on screen at `time`: the last one shown at or before it.
constexpr std::int64_t FrameShownAt(Microseconds time, std::int64_t fps) {
    return time * fps / kMicrosecondsPerSecond;
}

// The first audio sample frame (one left and one right sample) that belongs to frame `frame`.
constexpr std::int64_t FirstSampleOf(std::int64_t frame, std::int64_t fps, std::int64_t sampleRate) {
    return frame * sampleRate / fps;
}

// How many audio sample frames belong to frame `frame`.
constexpr std::int64_t SamplesOf(std::int64_t frame, std::int64_t fps, std::int64_t sampleRate) {
    return FirstSampleOf(frame + 1, fps, sampleRate) - FirstSampleOf(frame, fps, sampleRate);
}

// A time written in seconds ("12", "12.5", "0.016667"): at most six decimals, nothing negative,
// no exponent. Empty when the text is not such a time or is absurdly large.
std::optional<Microseconds> ParseSeconds(std::string_view text);

// "12.5", "60", "0.016666": the shortest decimal form of a time in seconds.
std::string FormatSeconds(Microseconds time);

} // namespace capture

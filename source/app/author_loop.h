#pragma once

#include <cstdint>
#include <optional>

// The section of the demo that demo-debug plays over and over, in stepped frames (demo_moments.h):
// set by the author's keys at the moment shown, each end on its own. A start alone loops to the
// demo's end, an end alone from the demo's start.
struct AuthorLoop {
    // The stepped frame of the demo's end (60 s): a loop's end when none is set.
    static constexpr std::int64_t kDemoEndFrame = 3600;

    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;

    bool IsSet() const { return start.has_value() || end.has_value(); }
    std::int64_t StartFrame() const { return start.value_or(0); }
    std::int64_t EndFrame() const { return end.value_or(kDemoEndFrame); }
};

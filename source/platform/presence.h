#pragma once

#include <cstdint>

namespace platform {

// Whether the viewer can see and hear the demo. A page can be hidden (another tab, a minimised
// browser), frozen by the browser, or have its sound taken away (another application claimed the
// output, the browser suspended it); picture and music then stop together (the page's message pump
// waits while away, so no frame is drawn), and the time spent away is no demo time. A desktop window
// is always present.

// Nanoseconds so far during which the demo was away, the current absence included: the monotonic
// clock that drives the demo time leaves them out, so that the clock stands still while away.
std::int64_t NanosecondsAway();

} // namespace platform

#include "app/startup_timeline.h"

#include "platform/startup_yield.h"

#include <array>

namespace {

std::array<std::chrono::steady_clock::time_point, kStartupStepCount> g_marks{};

} // namespace

void MarkStartupStep(StartupStep step) {
    g_marks[static_cast<std::size_t>(step)] = std::chrono::steady_clock::now();
    // Between two steps is where the window system may take its turn (the mark is taken first, so
    // that the step's time does not count the turn).
    platform::YieldDuringStartUp();
}

std::chrono::steady_clock::time_point StartupStepEnd(StartupStep step) {
    return g_marks[static_cast<std::size_t>(step)];
}

void ClearStartupTimeline() {
    g_marks.fill({});
}

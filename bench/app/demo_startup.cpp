/*
 * Starts the whole demo inside the calling process and turns the time marks it leaves into a table
 * of step durations. DemoStartUp clears the process-wide timeline and latches, drives a new host
 * until its first present, then reads the marks back and times the teardown separately. Print
 * lines up several such results by position and takes a median for each. The settings must be in
 * place before DemoStartUp runs.
 */
#include "demo_startup.h"

#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "app/render_pass.h"
#include "app/startup_timeline.h"
#include "render/graphics_device.h"

#if !defined(_WIN32)
#include "platform/sdl/large_pages.h"

#include <stdlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes its own copy because sorting reorders it. An even count gives the upper of the two middle
// values: 1, 2, 5, 9 gives 5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

void StartLikeTheDemo([[maybe_unused]] char** argv) {
#if !defined(_WIN32)
    platform::RestartWithLargePages(argv);
    // The final 0 keeps a value already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
}

void UseStartupSettings() {
    DemoSettings& settings = Settings();
    settings.width = kStartupWidth;
    settings.height = kStartupHeight;
    settings.fullscreen = false;
    settings.vsync = false;
}

Steps DemoStartUp() {
    ClearStartupTimeline();
    // Without these resets, a second start-up in the same process would find the latch still set
    // and skip the frame loop.
    ResetFirstPresentLatch();
    ResetFadeOutLatch();
    MarkStartupStep(StartupStep::Begin);
    auto* host = new DemoHost();
    Steps steps;
    if (host->StartUp()) {
        while (!FirstPresentDone() && host->Frame()) {
        }
        const std::pair<const char*, StartupStep> named[] = {
            {"window (archive mounted)", StartupStep::Window}, {"audio output", StartupStep::Audio},
            {"music", StartupStep::Music},                     {"context", StartupStep::Context},
            {"scenes", StartupStep::Scenes},                   {"overlay", StartupStep::Overlay},
            {"models", StartupStep::Models},                   {"light shader", StartupStep::LightShader},
            {"sky shaders", StartupStep::SkyShaders},          {"sky cube", StartupStep::SkyCube},
            {"fade overlay", StartupStep::FadeOverlay},        {"first frame", StartupStep::FirstFrame},
        };
        // Each duration runs from the previous step's end, so the table must keep the order in
        // which steps finish. Ends at 40 and 55 ms after Begin give 40 and 15.
        Clock::time_point previous = StartupStepEnd(StartupStep::Begin);
        for (const auto& [name, step] : named) {
            const Clock::time_point end = StartupStepEnd(step);
            steps.emplace_back(name, Ms(previous, end));
            previous = end;
        }
        steps.emplace_back("total", Ms(StartupStepEnd(StartupStep::Begin), previous));
    } else {
        std::fprintf(stderr, "the demo did not start\n");
    }
    const Clock::time_point teardown = Clock::now();
    host->Teardown();
    delete host;
    steps.emplace_back("(teardown)", Ms(teardown, Clock::now()));
    return steps;
}

void Print(const char* title, const std::vector<Steps>& runs) {
    std::printf("\n%s (median of %zu runs, ms)\n", title, runs.size());
    if (runs.empty()) {
        return;
    }
    // Step names from the fullest run: a run whose start-up failed has only its teardown, and its
    // figures are left out of every step but that.
    const Steps& names = *std::max_element(runs.begin(), runs.end(),
                                           [](const Steps& a, const Steps& b) { return a.size() < b.size(); });
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<double> values;
        for (const Steps& run : runs) {
            // Entries match by index, so only runs of full length count; a failed run's single
            // entry would be read out of range.
            if (run.size() == names.size()) {
                values.push_back(run[i].second);
            }
        }
        std::printf("  %-40s %9.1f", names[i].first.c_str(), Median(values));
        // With one failure in five runs, the line ends in "(of 4 runs)".
        std::printf(values.size() == runs.size() ? "\n" : "   (of %zu runs)\n", values.size());
    }
}

#pragma once

#include <string>
#include <utility>
#include <vector>

// The demo's own start-up timeline, read after a real start-up, for the programs that measure it:
// startup_bench (beside its floor and limit, natively) and startup_steps (on every build, Windows
// included, since it needs nothing but the demo).

// The size every start-up measurement runs at, windowed and without vertical sync.
inline constexpr int kStartupWidth = 1280;
inline constexpr int kStartupHeight = 720;

// Named durations in milliseconds, in the order they happened.
using Steps = std::vector<std::pair<std::string, double>>;

// Makes this process start as the demo does on this platform, first thing in main: on Linux it
// restarts once for malloc's huge pages, as the demo's entry point does, and plays into SDL's dummy
// audio output unless SDL_AUDIODRIVER names another (without a sound card SDL would measure its
// failure to open one, a path the demo takes only on such machines).
void StartLikeTheDemo(char** argv);

// Sets the demo's settings to the measured size, windowed, without vertical sync.
void UseStartupSettings();

// The demo's own start-up, as the entry point runs it after "Demo", up to the first present, one
// entry a step of its timeline, then "total" and "(teardown)". A start-up that failed has only its
// teardown.
Steps DemoStartUp();

// The median of each step over `runs`, printed under `title`.
void Print(const char* title, const std::vector<Steps>& runs);

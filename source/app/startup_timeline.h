#pragma once

#include <chrono>
#include <cstddef>

// When each step of the start-up ended, for the start-up benchmark and for anyone asking where the
// time before the first frame goes. Recording a step costs one clock read, and gives the window
// system its turn where it needs one (the page, to paint that the demo is starting).
enum class StartupStep {
    Begin,       // "Demo" was pressed
    Window,      // archive mounted, window shown
    Audio,       // audio output opened (the application exists)
    Music,       // music read and its stream created
    Context,     // graphics device, context and swap chain
    Scenes,      // both scene scripts
    Overlay,     // the debug text overlay (builds with it)
    Models,      // the three models and their textures
    LightShader, // the light shader compiled
    SkyShaders,  // the sky-box renderer with its shaders
    SkyCube,     // the sky's cube map
    FadeOverlay, // the fade overlay with its shaders
    FirstFrame,  // the first frame presented
    Count
};

inline constexpr std::size_t kStartupStepCount = static_cast<std::size_t>(StartupStep::Count);

void MarkStartupStep(StartupStep step);
// When `step` last ended; the clock's epoch when it never did.
std::chrono::steady_clock::time_point StartupStepEnd(StartupStep step);
// Forgets every mark (a new start-up in the same process).
void ClearStartupTimeline();

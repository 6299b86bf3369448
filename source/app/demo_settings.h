#pragma once

#include <cstdint>

// The switches a build fixes: the release has all four off, the debug build turns some on.
struct DiagnosticSwitches {
    bool debugKeys;
    bool showHud;
    bool writeLog;
    bool openConsole;
};

// Defined once per executable (build_switches.cpp, compiled with that executable's switches).
extern const DiagnosticSwitches kBuildSwitches;

// The process-wide settings: the configuration dialog's choices and the build's switches.
struct DemoSettings {
    std::int32_t width = 1080;
    std::int32_t height = 1920;
    bool fullscreen = true;
    bool vsync = true;
    std::uint32_t refreshNumerator = 0;
    std::uint32_t refreshDenominator = 1;
    bool debugKeys = kBuildSwitches.debugKeys;
    bool showHud = kBuildSwitches.showHud;
    bool writeLog = kBuildSwitches.writeLog;
    bool openConsole = kBuildSwitches.openConsole;
};

// The one settings record of the process.
DemoSettings& Settings();

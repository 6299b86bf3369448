#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// demo-debug's command line (the release reads none): "--at SECONDS" or "--at=SECONDS" starts the
// demo at that moment of demo time, with its exact state and the music from there.
struct StartOptions {
    std::optional<double> at;
    // One line saying what is wrong with the command line; empty when it is fine.
    std::string error;
};

StartOptions ParseStartOptions(const std::vector<std::string_view>& arguments);

// The exit code of a command line that cannot be run.
inline constexpr int kUsageExitCode = 2;

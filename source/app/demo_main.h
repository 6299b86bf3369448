#pragma once

#include <string_view>
#include <vector>

// The whole life of the demo process; returns the process exit code (always 0). The command line's
// arguments (after the program's name) are read by demo-debug only (start_options.h): one that
// cannot be run ends it at once with one line on the standard error stream and kUsageExitCode.
int DemoMain(const std::vector<std::string_view>& arguments = {});

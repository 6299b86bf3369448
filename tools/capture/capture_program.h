#pragma once

#include <string_view>
#include <vector>

namespace capture {

// Exit statuses of demo-capture.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// 128 + SIGINT, as shells report a program ended by Ctrl-C.
inline constexpr int kExitInterrupted = 130;

// The whole program: the arguments after the program's name in, the exit status out. Help and
// version go to standard output; progress and every message to standard error.
int CaptureProgram(const std::vector<std::string_view>& arguments);

} // namespace capture

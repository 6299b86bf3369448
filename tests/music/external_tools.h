#pragma once

// Runs the ffmpeg tools the checks rely on: they are independent of our own code, so what they
// report about the track is not our code grading itself.

#include <string>
#include <vector>

namespace music_test {

// Runs a shell command and returns its standard output; fails the calling test (via an
// exception) when the command cannot run or exits with a non-zero status.
std::string RunCommand(const std::string& command);

// Quotes a path for the shell.
std::string Quoted(const std::string& path);

// Decodes an audio file with ffmpeg to interleaved stereo float samples at 44.1 kHz.
std::vector<float> DecodeStereo(const std::string& path);

}  // namespace music_test

#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace capture_test {

// The source tree and the build tree these tests were built from.
std::filesystem::path SourceDirectory();
std::filesystem::path BuildDirectory();

// build/demo-capture of this build tree.
std::filesystem::path CaptureProgram();

struct ProgramRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs demo-capture with `arguments` in the working directory and waits for it; `environment`
// entries ("PATH=...") are added to ours.
ProgramRun RunCapture(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {});

} // namespace capture_test

/*
 * Builds a shell command that runs demo-capture, waits for it and hands back its exit status and
 * both output streams. The streams pass through capture.out and capture.err in the working
 * directory, which are read and then removed, so two runs must not share a directory at the same
 * time.
 */
#include "program_runner.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace capture_test {
namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
        // quote added and the text reopened: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::filesystem::path SourceDirectory() {
    return CAPTURE_TEST_SOURCE_DIR;
}

std::filesystem::path BuildDirectory() {
    return CAPTURE_TEST_BUILD_DIR;
}

std::filesystem::path CaptureProgram() {
    return BuildDirectory() / "demo-capture";
}

ProgramRun RunCapture(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) {
    std::string command = "env";
    for (const std::string& entry : environment) {
        command += ' ' + Quote(entry);
    }
    command += ' ' + Quote(CaptureProgram().string());
    for (const std::string& argument : arguments) {
        command += ' ' + Quote(argument);
    }
    command += " >capture.out 2>capture.err </dev/null";
    const int status = std::system(command.c_str());
    ProgramRun run;
    // A run that did not exit normally has no exit status; -1 cannot be mistaken for one, as those
    // are 0 to 255.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp("capture.out");
    run.err = Slurp("capture.err");
    std::filesystem::remove("capture.out");
    std::filesystem::remove("capture.err");
    return run;
}

} // namespace capture_test

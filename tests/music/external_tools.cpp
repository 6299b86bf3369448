/*
 * Runs command lines through the shell and hands back what they print; DecodeStereo quotes the
 * path, runs ffmpeg and turns the printed bytes into samples.
 */
#include "external_tools.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace music_test {

std::string RunCommand(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::string output;
    std::array<char, 65536> chunk;
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), got);
    // The pipe has been read to its end by now, so the command cannot be stuck on a full pipe
    // while pclose waits.
    const int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
    return output;
}

std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) {
        // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::vector<float> DecodeStereo(const std::string& path) {
    const std::string bytes =
        RunCommand("ffmpeg -v error -i " + Quoted(path) + " -f f32le -acodec pcm_f32le -ac 2 -ar 44100 -");
    // The division drops an incomplete last sample.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

}  // namespace music_test

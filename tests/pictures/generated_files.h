/*
 * Helpers that locate and load generated files, pick little-endian numbers out of their bytes and
 * capture a command's output. Failures give empty results rather than errors, so callers check
 * sizes or text before they index.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pictures_test {

// The build writes the generated files below the build directory.
inline std::filesystem::path BuildFile(const std::string& relative) {
    const char* dir = std::getenv("DEMO_BUILD_DIR");
    return std::filesystem::path(dir ? dir : ".") / relative;
}

inline std::vector<std::uint8_t> ReadBuildFile(const std::string& relative) {
    std::ifstream in(BuildFile(relative), std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The cast keeps a top byte of 128 or more out of the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Standard output of a shell command.
inline std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) {
            // Lines longer than the buffer arrive in pieces and are joined here.
            output += buffer;
        }
        ::pclose(pipe);
    }
    return output;
}

} // namespace pictures_test

#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace hud_test {

// A file below the build directory (the generated font lives in build/data/font).
inline std::filesystem::path BuildFile(const std::string& relative) {
    const char* dir = std::getenv("DEMO_BUILD_DIR");
    return std::filesystem::path(dir != nullptr ? dir : ".") / relative;
}

// A file of the source tree (the font shader's HLSL files).
inline std::filesystem::path SourceFile(const std::string& relative) {
    return std::filesystem::path(HUD_TEST_SOURCE_DIR) / relative;
}

} // namespace hud_test

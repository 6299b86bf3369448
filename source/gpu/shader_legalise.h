#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

struct SpirvOrError {
    std::vector<std::uint32_t> words;
    std::string errors; // empty on success; "name: error: ..." lines otherwise
};

// Brings glslang's SPIR-V for an HLSL shader into the form the GLSL translation reads. Builds
// choose one implementation in CMake: with the SPIRV-Tools optimiser where it is available.
SpirvOrError LegaliseSpirv(std::vector<std::uint32_t> words, const std::string& sourceName);

} // namespace gpu

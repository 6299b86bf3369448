#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gpu_test {

// glslang's SPIR-V for an HLSL pixel or vertex shader held in memory, with the options the graphics
// layer's compiler uses and without legalisation: what the web build's legaliser receives. Empty
// with `errors` filled when glslang refuses the text.
std::vector<std::uint32_t> CompileHlslToSpirv(const std::string& source, bool pixelShader, std::string* errors);

} // namespace gpu_test

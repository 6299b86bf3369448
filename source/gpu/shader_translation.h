#pragma once

#include "gpu/shader_bytecode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

// Turns legalised SPIR-V into the layer's byte code: GLSL 450 with the binding points, uniform
// names and varying names the device relies on, plus the reflection it binds with. False with
// `errors` filled when the shader uses something the layer cannot honour.
bool TranslateToGlsl(const std::vector<std::uint32_t>& spirv, bytecode::Stage stage, const std::string& sourceName,
                     bytecode::Shader* shader, std::string* errors);

} // namespace gpu

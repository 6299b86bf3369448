#pragma once

#include "gpu/shader_bytecode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

// The GLSL dialect a backend's driver compiles.
enum class GlslTarget {
    // GLSL 4.50 for OpenGL 4.5: binding points written into the text; clip-space depth 0..1 is set
    // on the context (glClipControl).
    Desktop450,
    // GLSL ES 3.00 for WebGL 2: no binding qualifiers, so the device assigns blocks and samplers
    // by the names below after linking; clip-space depth is moved from 0..1 to -1..1 in the
    // vertex shader, since the context cannot be told otherwise.
    Es300,
};

// The target of the backend this program is built with; each backend folder defines it once.
GlslTarget BackendShaderTarget();

// Turns legalised SPIR-V into the layer's byte code: GLSL for `target` with the binding points,
// uniform names and varying names the device relies on, plus the reflection it binds with. False
// with `errors` filled when the shader uses something the layer cannot honour.
bool TranslateToGlsl(const std::vector<std::uint32_t>& spirv, bytecode::Stage stage, GlslTarget target,
                     const std::string& sourceName, bytecode::Shader* shader, std::string* errors);

// The GLSL name of the uniform block holding constant buffer `slot` of `stage`. Sampler uniforms
// are named in the reflection (bytecode::TextureSampler::uniformName).
std::string UniformBlockName(bytecode::Stage stage, std::uint32_t slot);

} // namespace gpu

#pragma once

// The first step of the HLSL route for the backends without a native HLSL compiler: glslang's
// SPIR-V for one shader, with the one set of options the route relies on (HLSL semantics kept on
// the inputs and outputs so that they match by name, bindings and locations mapped from the HLSL
// registers, HLSL's constant-buffer offsets), before legalisation.

#include "gpu/shader_bytecode.h"
#include "gpu/shader_legalise.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace gpu {

// `name` labels the messages; an "#include" is looked for beside the including file, then in
// `directory`. The errors come as "name(line): error: ..." lines.
SpirvOrError HlslToSpirv(std::string_view source, const std::string& name, const char* entryPoint,
                         bytecode::Stage stage, const std::filesystem::path& directory);

} // namespace gpu

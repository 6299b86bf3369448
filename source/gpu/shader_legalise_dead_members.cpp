#include "gpu/shader_dead_members.h"
#include "gpu/shader_legalise.h"

namespace gpu {

// Without the SPIRV-Tools optimiser the translation reads glslang's SPIR-V without legalisation,
// which SPIRV-Cross takes for the demo's shaders. What cannot be done without is the removal of
// constant-buffer members the shader never reads: an unread member that HLSL packs where std140
// cannot place it (a float3 straight after a float) would make the layout check refuse the shader.
SpirvOrError LegaliseSpirv(std::vector<std::uint32_t> words, const std::string&) {
    SpirvOrError result;
    result.words = RemoveUnreadBlockMembers(std::move(words));
    return result;
}

} // namespace gpu

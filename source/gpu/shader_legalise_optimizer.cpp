#include "gpu/shader_legalise.h"

#include <spirv-tools/optimizer.hpp>

namespace gpu {

// glslang's output for HLSL needs legalisation before other tools may read it; unused members of
// constant buffers are removed too, so that padding the shader never reads is never checked.
SpirvOrError LegaliseSpirv(std::vector<std::uint32_t> words, const std::string& sourceName) {
    spvtools::Optimizer optimizer(SPV_ENV_VULKAN_1_0);
    std::string messages;
    optimizer.SetMessageConsumer([&messages](spv_message_level_t level, const char*, const spv_position_t&,
                                             const char* message) {
        if (level <= SPV_MSG_ERROR) {
            messages += message;
            messages += '\n';
        }
    });
    optimizer.RegisterLegalizationPasses();
    optimizer.RegisterPass(spvtools::CreateEliminateDeadMembersPass());
    SpirvOrError result;
    // Block layout is checked by our own rules afterwards (HLSL packing, std140 placement).
    spvtools::ValidatorOptions validatorOptions;
    validatorOptions.SetSkipBlockLayout(true);
    spvtools::OptimizerOptions options;
    options.set_validator_options(validatorOptions);
    if (!optimizer.Run(words.data(), words.size(), &result.words, options)) {
        result.errors = sourceName + ": error: legalisation failed: " + messages;
    }
    return result;
}

} // namespace gpu

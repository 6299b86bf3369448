/*
 * Takes HLSL text through glslang's parsing, linking with resource mapping, and SPIR-V generation,
 * and returns the words, or an empty vector and the log when parsing, linking or mapping fails.
 */
#include "hlsl_to_spirv.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <mutex>

namespace gpu_test {

// `errors` is written only on failure, and must not be null.
std::vector<std::uint32_t> CompileHlslToSpirv(const std::string& source, bool pixelShader, std::string* errors) {
    static std::once_flag once;
    // glslang needs its process-wide initialisation before any shader is parsed; call_once keeps
    // that to one run even with several threads.
    std::call_once(once, [] { glslang::InitializeProcess(); });
    const EShLanguage language = pixelShader ? EShLangFragment : EShLangVertex;
    glslang::TShader shader(language);
    const char* strings[] = {source.c_str()};
    shader.setStrings(strings, 1);
    shader.setEntryPoint("main");
    shader.setSourceEntryPoint("main");
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgHlslOffsets | EShMsgHlslLegalization);
    std::vector<std::uint32_t> words;
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        *errors = shader.getInfoLog();
        return words;
    }
    // Declared after the shader so that it is destroyed first, as glslang requires of a program
    // that has linked it.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        *errors = std::string(shader.getInfoLog()) + program.getInfoLog();
        return words;
    }
    glslang::SpvOptions options;
    options.validate = false;
    // With the optimiser on, glslang would also legalise HLSL input.
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(language), words, &options);
    return words;
}

} // namespace gpu_test

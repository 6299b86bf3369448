/*
 * Compiles one embedded shader text and hands its byte code back in an owning pointer, or throws
 * after passing the compiler's message to the debug output.
 */
#include "render/embedded_shader.h"

#include "gpu/shader_compiler.h"
#include "platform/console.h"

#include <stdexcept>

BlobPtr CompileEmbeddedShader(std::string_view text, const char* sourceName, const char* entryPoint,
                              const char* profile, const char* failureMessage) {
    gpu::Blob* code = nullptr;
    gpu::Blob* errors = nullptr;
    // Debug information and no optimisation, with the standard #include handler.
    const gpu::Result result = gpu::CompileShader(text, sourceName, entryPoint, profile, &code, &errors,
                                                  gpu::kCompileDebug | gpu::kCompileSkipOptimization,
                                                  gpu::ShaderIncludes::Standard);
    // Owns the message blob from here on, so it is released on both the return and the throw. A
    // message that comes with a successful compile is dropped.
    const BlobPtr errorText(errors);
    if (gpu::Failed(result) || code == nullptr) {
        gpu::SafeRelease(code);
        if (errorText != nullptr) {
            platform::DebugOutput(std::string_view(static_cast<const char*>(errorText->GetBufferPointer()),
                                                   errorText->GetBufferSize()));
        }
        throw std::runtime_error(failureMessage);
    }
    return BlobPtr(code);
}

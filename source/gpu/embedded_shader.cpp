// What every backend's compiler gives the overlays that draw nothing rather than say why.
#include "gpu/shader_compiler.h"

namespace gpu {

Blob* CompileEmbeddedOrNull(std::string_view source, const char* profile) {
    Blob* code = nullptr;
    if (Failed(CompileShader(source, nullptr, "main", profile, &code, nullptr, 0, ShaderIncludes::None))) {
        return nullptr;
    }
    return code;
}

} // namespace gpu

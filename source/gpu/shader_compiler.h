#pragma once

#include "gpu/objects.h"
#include "gpu/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gpu {

// Compile switches, with the values of Direct3D's HLSL compiler. Direct3D's compiler honours them;
// the OpenGL backend's translation has no such switches and compiles the same either way.
enum CompileFlag : std::uint32_t {
    kCompileDebug = 0x1,
    kCompileSkipOptimization = 0x4,
    kCompileEnableStrictness = 0x800,
};

// Which #include handler the compiler is given: none (an #include is then an error on Direct3D), or
// the platform's standard one, which looks beside the including file. The OpenGL route always looks
// beside the file and takes this as documentation only.
enum class ShaderIncludes { None, Standard };

// Compiles HLSL text for one stage. `profile` is vs_4_0, vs_5_0, ps_4_0 or ps_5_0. On success
// `code` receives byte code for Device::CreateVertexShader / CreatePixelShader /
// CreateInputLayout; on failure `errors` (when not null) receives the error text, one message a
// line naming the source and its line, in the form of the platform's compiler ("name(line): error:
// message" on OpenGL), and the result is negative. `sourceName` names the text in messages (null
// gives "memory"). Either out pointer may be null. `flags` are CompileFlag values. #include
// directives are looked up beside the file that holds them (for text in memory: the working directory).
Result CompileShader(std::string_view source, const char* sourceName, const char* entryPoint, const char* profile,
                     Blob** code, Blob** errors, std::uint32_t flags = 0,
                     ShaderIncludes includes = ShaderIncludes::Standard);

// Embedded shader text with entry point "main" and no #include: its byte code, or null when it does
// not compile (for what draws nothing rather than say why: the overlays).
Blob* CompileEmbeddedOrNull(std::string_view source, const char* profile);

// The same for a file on disk; messages name the file. A missing file is an error with its text.
Result CompileShaderFromFile(const std::string& path, const char* entryPoint, const char* profile, Blob** code,
                             Blob** errors, std::uint32_t flags = 0,
                             ShaderIncludes includes = ShaderIncludes::Standard);

// A blob holding a copy of `bytes` (for callers that need to hand text or data around as a blob).
Result CreateBlob(const void* bytes, std::size_t size, Blob** blob);

} // namespace gpu

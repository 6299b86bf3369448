#pragma once

#include "gpu/objects.h"
#include "gpu/result.h"

#include <string>
#include <string_view>

namespace gpu {

// Compiles HLSL text for one stage. `profile` is vs_4_0, vs_5_0, ps_4_0 or ps_5_0. On success
// `code` receives byte code for Device::CreateVertexShader / CreatePixelShader /
// CreateInputLayout; on failure `errors` (when not null) receives the error text, one message a
// line in the form "name(line): error: message", and the result is negative. `sourceName` names the
// text in messages (null gives "memory"). Either out pointer may be null.
Result CompileShader(std::string_view source, const char* sourceName, const char* entryPoint, const char* profile,
                     Blob** code, Blob** errors);

// The same for a file on disk; messages name the file. A missing file is an error with its text.
Result CompileShaderFromFile(const std::string& path, const char* entryPoint, const char* profile, Blob** code,
                             Blob** errors);

// A blob holding a copy of `bytes` (for callers that need to hand text or data around as a blob).
Result CreateBlob(const void* bytes, std::size_t size, Blob** blob);

} // namespace gpu

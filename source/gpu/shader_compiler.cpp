#include "gpu/shader_compiler.h"

#include "gpu/shader_bytecode.h"
#include "gpu/shader_hlsl_to_spirv.h"
#include "gpu/shader_layout_check.h"
#include "gpu/shader_legalise.h"
#include "gpu/shader_translation.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace gpu {
namespace {

// The match is exact and case-sensitive. The 4_0 and 5_0 profiles give the same stage, and the
// version has no further effect on the compilation.
std::optional<bytecode::Stage> StageOfProfile(std::string_view profile) {
    if (profile == "vs_4_0" || profile == "vs_5_0") {
        return bytecode::Stage::Vertex;
    }
    if (profile == "ps_4_0" || profile == "ps_5_0") {
        return bytecode::Stage::Pixel;
    }
    return std::nullopt;
}

// Returns kFail whether or not the caller wants the text, and even if the blob cannot be created.
// The text gets a final line break unless it is empty or already has one.
Result Fail(std::string text, Blob** errors) {
    if (errors != nullptr) {
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
        CreateBlob(text.data(), text.size(), errors);
    }
    return kFail;
}

// Runs all the steps for both public functions. On success errors stays null, and on failure code
// stays null unless CreateBlob itself set it.
Result Compile(std::string_view source, const std::string& name, const char* entryPoint, const char* profile,
               const std::filesystem::path& directory, Blob** code, Blob** errors) {
    // Both outputs are cleared before anything can fail, so a caller may release them after any
    // outcome.
    if (code != nullptr) {
        *code = nullptr;
    }
    if (errors != nullptr) {
        *errors = nullptr;
    }
    if (entryPoint == nullptr || *entryPoint == '\0') {
        return Fail(name + ": error: no entry point given", errors);
    }
    // A null profile is treated as an empty one, which matches no stage and so ends in the error
    // below.
    const auto stage = StageOfProfile(profile == nullptr ? "" : profile);
    if (!stage) {
        return Fail(name + ": error: unsupported profile '" + (profile == nullptr ? "" : profile) +
                        "' (vs_4_0, vs_5_0, ps_4_0 and ps_5_0 are supported)",
                    errors);
    }
    SpirvOrError spirv = HlslToSpirv(source, name, entryPoint, *stage, directory);
    if (!spirv.errors.empty()) {
        return Fail(spirv.errors, errors);
    }
    // The words are moved out, so only legal may be used from here on.
    SpirvOrError legal = LegaliseSpirv(std::move(spirv.words), name);
    if (!legal.errors.empty()) {
        return Fail(legal.errors, errors);
    }
    bytecode::Shader shader;
    std::string translationErrors;
    if (!TranslateToGlsl(legal.words, *stage, BackendShaderTarget(), name, &shader, &translationErrors)) {
        return Fail(translationErrors, errors);
    }
    const std::vector<std::uint8_t> bytes = bytecode::Serialize(shader);
    // Without a code pointer the call is a pure check: every step has run, but no blob is made.
    if (code != nullptr) {
        return CreateBlob(bytes.data(), bytes.size(), code);
    }
    return kOk;
}

} // namespace

// The last two parameters are ignored. A null or empty source name becomes "memory", and includes
// are looked up in the current directory of the process.
Result CompileShader(std::string_view source, const char* sourceName, const char* entryPoint, const char* profile,
                     Blob** code, Blob** errors, std::uint32_t, ShaderIncludes) {
    const std::string name = sourceName != nullptr && *sourceName != '\0' ? sourceName : "memory";
    return Compile(source, name, entryPoint, profile, std::filesystem::current_path(), code, errors);
}

Result CompileShaderFromFile(const std::string& path, const char* entryPoint, const char* profile, Blob** code,
                             Blob** errors, std::uint32_t, ShaderIncludes) {
    // Repeated from Compile, because a file that cannot be opened returns before Compile is
    // reached.
    if (code != nullptr) {
        *code = nullptr;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (errors != nullptr) {
            *errors = nullptr;
        }
        return Fail(path + ": error: the file cannot be opened", errors);
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Compile only views the text, so it needs a named string that lives until the call returns.
    const std::string source = text.str();
    // "shaders/a.hlsl" gives "shaders" as the include directory. A bare "a.hlsl" gives an empty
    // path, so headers are then found relative to the current directory.
    return Compile(source, path, entryPoint, profile, std::filesystem::path(path).parent_path(), code, errors);
}

} // namespace gpu

/*
 * Compiles one HLSL shader to SPIR-V words with glslang. The source is parsed first, with a
 * file-based includer that glslang calls back for each "#include" it meets; then the program is
 * linked, its bindings and locations are mapped, and the words are generated. A step that fails
 * ends the run with text in the result's errors, after glslang's log has been rewritten into the
 * message form callers expect.
 */
#include "gpu/shader_hlsl_to_spirv.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

namespace gpu {
namespace {

void InitialiseGlslangOnce() {
    static std::once_flag once;
    // glslang needs its process-wide setup before the first TShader is made; call_once also makes
    // a second thread wait until that setup has finished.
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// "#include" support: names are resolved next to the including file, then next to the main file.
class RelativeIncluder final : public glslang::TShader::Includer {
public:
    explicit RelativeIncluder(std::filesystem::path mainDirectory) : m_mainDirectory(std::move(mainDirectory)) {}

    // A nested include is looked up beside its own includer because the result is named by its
    // full candidate path. "lib/b.hlsl" including "c.hlsl" tries "lib/c.hlsl" first, then "c.hlsl"
    // in the main directory. Null means not found, which glslang reports as an error.
    IncludeResult* includeLocal(const char* headerName, const char* includerName, size_t) override {
        std::vector<std::filesystem::path> candidates;
        if (includerName != nullptr && *includerName != '\0') {
            candidates.push_back(std::filesystem::path(includerName).parent_path() / headerName);
        }
        candidates.push_back(m_mainDirectory / headerName);
        for (const auto& candidate : candidates) {
            std::ifstream file(candidate, std::ios::binary);
            if (!file) {
                continue;
            }
            std::ostringstream text;
            text << file.rdbuf();
            // IncludeResult keeps only a pointer and a length, so the text must outlive this call.
            // The string travels along as userData and is freed in releaseInclude.
            auto* content = new std::string(text.str());
            return new IncludeResult(candidate.string(), content->data(), content->size(), content);
        }
        return nullptr;
    }

    IncludeResult* includeSystem(const char* headerName, const char* includerName, size_t depth) override {
        return includeLocal(headerName, includerName, depth);
    }

    void releaseInclude(IncludeResult* result) override {
        if (result != nullptr) {
            // The string goes first, since its pointer is read from the result.
            delete static_cast<std::string*>(result->userData);
            delete result;
        }
    }

private:
    std::filesystem::path m_mainDirectory;
};

// glslang writes "ERROR: name:12: 'x' : undeclared identifier"; callers expect
// "name(12): error: 'x' : undeclared identifier". Summary lines are dropped.
std::string FormatGlslangLog(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    std::string result;
    while (std::getline(lines, line)) {
        std::string severity;
        std::string rest;
        // rfind with position 0 matches only at the start of the line; 7 and 9 are the lengths of
        // the two prefixes.
        if (line.rfind("ERROR: ", 0) == 0) {
            severity = "error";
            rest = line.substr(7);
        } else if (line.rfind("WARNING: ", 0) == 0) {
            severity = "warning";
            rest = line.substr(9);
        } else {
            continue;
        }
        if (rest.find("compilation errors") != std::string::npos || rest.find("No code generated") != std::string::npos) {
            continue;
        }
        // name:line: message (the name itself may contain ':' only as a drive letter elsewhere).
        const std::size_t lineStart = rest.find(':');
        const std::size_t lineEnd = lineStart == std::string::npos ? std::string::npos : rest.find(':', lineStart + 1);
        // A line number counts only if there is at least one character between the first two
        // colons and all of them are digits. In "a.hlsl:12: 'x'" the colons are at 6 and 9, so
        // "12" is taken; otherwise the text is kept unsplit after its severity.
        bool hasLine = lineEnd != std::string::npos && lineEnd > lineStart + 1;
        for (std::size_t i = lineStart + 1; hasLine && i < lineEnd; ++i) {
            hasLine = std::isdigit(static_cast<unsigned char>(rest[i])) != 0;
        }
        if (hasLine) {
            std::string message = rest.substr(lineEnd + 1);
            while (!message.empty() && message.front() == ' ') {
                message.erase(0, 1);
            }
            result += rest.substr(0, lineStart) + "(" + rest.substr(lineStart + 1, lineEnd - lineStart - 1) +
                      "): " + severity + ": " + message + "\n";
        } else {
            result += severity + ": " + rest + "\n";
        }
    }
    // A log with no usable line is passed on raw, so that a failure does not end up with an empty
    // message.
    if (result.empty() && !log.empty()) {
        result = log;
    }
    return result;
}

} // namespace

SpirvOrError HlslToSpirv(std::string_view source, const std::string& name, const char* entryPoint,
                         bytecode::Stage stage, const std::filesystem::path& directory) {
    InitialiseGlslangOnce();
    const EShLanguage language = stage == bytecode::Stage::Vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    const char* strings[] = {source.data()};
    // A string_view need not end in a zero, so the length is given explicitly. glslang keeps these
    // pointers, so the arrays must live until parse has run.
    const int lengths[] = {static_cast<int>(source.size())};
    const char* names[] = {name.c_str()};
    shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    shader.setEntryPoint(entryPoint);
    shader.setSourceEntryPoint(entryPoint);
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps the HLSL semantics on the inputs and outputs, so that they can be matched by name.
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgHlslOffsets | EShMsgHlslLegalization);
    RelativeIncluder includer(directory);
    SpirvOrError result;
    if (!shader.parse(GetDefaultResources(), 100, false, messages, includer)) {
        result.errors = FormatGlslangLog(shader.getInfoLog());
        return result;
    }
    // Declared after the shader so that it is destroyed before it: the program refers to the
    // shader it was given.
    glslang::TProgram program;
    program.addShader(&shader);
    // mapIO works on the linked program, so it runs only when link succeeded; it carries out the
    // automatic mapping requested above.
    if (!program.link(messages) || !program.mapIO()) {
        const std::string log = std::string(shader.getInfoLog()) + program.getInfoLog();
        if (log.find("Entry point not found") != std::string::npos) {
            result.errors = name + ": error: entry point '" + entryPoint + "' not found\n";
        } else {
            result.errors = name + ": error: the shader could not be linked\n" + FormatGlslangLog(log);
        }
        return result;
    }
    glslang::SpvOptions options;
    options.validate = false;
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(language), result.words, &options);
    // Generation returns no status, so an empty module is what marks failure here.
    if (result.words.empty()) {
        result.errors = name + ": error: no code was generated\n";
    }
    return result;
}

} // namespace gpu

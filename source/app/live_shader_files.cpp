/*
 * Recompiles a shader from its text on disk and swaps the result into the running program. A
 * constant table pairs each path with the built-in text, the compile settings and a function that
 * finds the owning object in the Application and replaces its shader. The public functions take an
 * index into that table and use it unchecked, so it must stay below LiveShaderFileCount(). A
 * reload reads, compiles and swaps in that order and returns at the first step that fails, so the
 * swap is reached only with byte code in hand.
 */
#include "app/live_shader_files.h"

#include "HUD/font_shader.h"
#include "HUD/hud_text.h"
#include "app/application.h"
#include "gpu/shader_compiler.h"
#include "render/embedded_shader.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "render/shader_swap.h"
#include "render/skybox_renderer.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace {

// One shader file: how the program compiles it and where its byte code goes.
struct ShaderFile {
    const char* path;
    // The program's own text, which the file replaces; empty for the font's, always read from disk.
    std::string_view shipped;
    const char* entryPoint;
    const char* profile;
    std::uint32_t flags;
    gpu::ShaderIncludes includes;
    // Puts the byte code in place; false when the objects cannot be made (or their owner is missing).
    bool (*use)(Application& application, const gpu::Blob& code);
};

gpu::Device* DeviceOf(const Application& application) {
    return application.m_graphics != nullptr ? application.m_graphics->m_device : nullptr;
}

// The text overlay owns the font shader, so this pointer is only borrowed. It is null until the
// overlay reports itself ready; the two font entries then return false, and the reload ends in an
// error text.
FontShader* FontShaderOf(const Application& application) {
    return application.m_hudText != nullptr && application.m_hudText->IsReady()
               ? application.m_hudText->m_fontShader.get()
               : nullptr;
}

// Shared by the light and sky entries only: the fade entries compile with 0 and the font entries
// with strictness, so a change here leaves those four alone.
constexpr std::uint32_t kEmbeddedFlags = gpu::kCompileDebug | gpu::kCompileSkipOptimization;

// An entry's position is the index callers use. Vertex entries hand over input elements and the
// layout beside the shader, because an input layout is created against a vertex shader's byte
// code; pixel entries replace the shader alone. The lambdas capture nothing, which lets them
// convert to the plain function pointer in `use`.
const ShaderFile kShaderFiles[] = {
    {"source/render/light.vs", kLightVertexShaderText, "LightVertexShader", "vs_5_0", kEmbeddedFlags,
     gpu::ShaderIncludes::Standard,
     [](Application& app, const gpu::Blob& code) {
         LightShader* shader = app.m_lightShader;
         return shader != nullptr && SwapInVertexShader(DeviceOf(app), code, kLightInputElements,
                                                        shader->m_vertexShader, shader->m_inputLayout);
     }},
    {"source/render/light.ps", kLightPixelShaderText, "LightPixelShader", "ps_5_0", kEmbeddedFlags,
     gpu::ShaderIncludes::Standard,
     [](Application& app, const gpu::Blob& code) {
         return app.m_lightShader != nullptr &&
                SwapInPixelShader(DeviceOf(app), code, app.m_lightShader->m_pixelShader);
     }},
    {"source/render/skybox.vs", kSkyboxVertexShaderText, "main", "vs_5_0", kEmbeddedFlags,
     gpu::ShaderIncludes::Standard,
     [](Application& app, const gpu::Blob& code) {
         SkyboxRenderer* sky = app.m_skyboxRenderer;
         return sky != nullptr && SwapInVertexShader(DeviceOf(app), code, kSkyboxInputElements,
                                                     sky->m_vertexShader, sky->m_inputLayout);
     }},
    {"source/render/skybox.ps", kSkyboxPixelShaderText, "main", "ps_5_0", kEmbeddedFlags,
     gpu::ShaderIncludes::Standard,
     [](Application& app, const gpu::Blob& code) {
         return app.m_skyboxRenderer != nullptr &&
                SwapInPixelShader(DeviceOf(app), code, app.m_skyboxRenderer->m_pixelShader);
     }},
    {"source/render/fade.vs", kFadeVertexShaderText, "main", "vs_4_0", 0, gpu::ShaderIncludes::None,
     [](Application& app, const gpu::Blob& code) {
         FadeOverlay* fade = app.m_fadeOverlay;
         return fade != nullptr && SwapInVertexShader(DeviceOf(app), code, kFadeInputElements,
                                                      fade->m_vertexShader, fade->m_inputLayout);
     }},
    {"source/render/fade.ps", kFadePixelShaderText, "main", "ps_4_0", 0, gpu::ShaderIncludes::None,
     [](Application& app, const gpu::Blob& code) {
         return app.m_fadeOverlay != nullptr &&
                SwapInPixelShader(DeviceOf(app), code, app.m_fadeOverlay->m_pixelShader);
     }},
    {kFontVertexShaderPath,
     {},
     "FontVertexShader",
     "vs_5_0",
     gpu::kCompileEnableStrictness,
     gpu::ShaderIncludes::None,
     [](Application& app, const gpu::Blob& code) {
         FontShader* font = FontShaderOf(app);
         return font != nullptr && SwapInVertexShader(DeviceOf(app), code, kFontInputElements,
                                                      font->m_vertexShader, font->m_inputLayout);
     }},
    {kFontPixelShaderPath,
     {},
     "FontPixelShader",
     "ps_5_0",
     gpu::kCompileEnableStrictness,
     gpu::ShaderIncludes::None,
     [](Application& app, const gpu::Blob& code) {
         FontShader* font = FontShaderOf(app);
         return font != nullptr && SwapInPixelShader(DeviceOf(app), code, font->m_pixelShader);
     }},
};

// The whole file, or nothing when it cannot be opened.
std::optional<std::string> ReadWhole(const char* path) {
    // Binary mode keeps line endings as they are on disk, so the comparison with the built-in text
    // is byte for byte: CRLF in place of LF already counts as a difference.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file inserts nothing and sets the fail bit of `text`, yet str() still works: the
    // result is an empty string, not the nullopt of a file that cannot be opened.
    text << file.rdbuf();
    return std::move(text).str();
}

std::string BlobText(const gpu::Blob* blob) {
    return blob == nullptr
               ? std::string()
               : std::string(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
}

} // namespace

std::size_t LiveShaderFileCount() {
    return std::size(kShaderFiles);
}

const char* LiveShaderFilePath(std::size_t index) {
    return kShaderFiles[index].path;
}

bool LiveShaderFileDiffers(std::size_t index) {
    const ShaderFile& file = kShaderFiles[index];
    // Decided before the disk is touched: without a built-in text there is nothing to compare
    // with.
    if (file.shipped.empty()) {
        return false;
    }
    const std::optional<std::string> text = ReadWhole(file.path);
    return text.has_value() && *text != file.shipped;
}

std::optional<std::string> ReloadLiveShaderFile(Application& application, std::size_t index) {
    const ShaderFile& file = kShaderFiles[index];
    // A file removed gives the program's own text back; the overlay's files have none, and stay.
    std::optional<std::string> text = ReadWhole(file.path);
    if (!text.has_value()) {
        if (file.shipped.empty()) {
            return std::nullopt;
        }
        text = std::string(file.shipped);
    }
    gpu::Blob* code = nullptr;
    gpu::Blob* errors = nullptr;
    // Named by its path, so that the compiler's messages say which file and line.
    const gpu::Result result = gpu::CompileShader(*text, file.path, file.entryPoint, file.profile, &code,
                                                  &errors, file.flags, file.includes);
    // Both blobs get their owners before the first return below, so no path out has to release
    // them by hand.
    const BlobPtr codeOwner(code);
    const BlobPtr errorsOwner(errors);
    // A success result without byte code counts as a failure too, since `*code` is dereferenced
    // further down.
    if (gpu::Failed(result) || code == nullptr) {
        const std::string message = BlobText(errors);
        // An empty string would tell the caller that the shader is in use, so a failure without
        // compiler messages gets a text of its own.
        return message.empty() ? std::string(file.path) + ": error: the shader does not compile" : message;
    }
    if (!file.use(application, *code)) {
        return std::string(file.path) + ": error: the shader's objects cannot be made from its code";
    }
    return std::string();
}

#include "app/live_authoring.h"

#include "HUD/font_shader.h"
#include "HUD/hud_text.h"
#include "app/application.h"
#include "archive/archive.h"
#include "assets/dds_texture.h"
#include "assets/model.h"
#include "assets/texture.h"
#include "content/shipped_stage.h"
#include "gpu/shader_compiler.h"
#include "platform/console.h"
#include "platform/file_watch.h"
#include "render/embedded_shader.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "render/shader_swap.h"
#include "render/skybox_renderer.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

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

FontShader* FontShaderOf(const Application& application) {
    return application.m_hudText != nullptr && application.m_hudText->IsReady()
               ? application.m_hudText->m_fontShader.get()
               : nullptr;
}

constexpr std::uint32_t kEmbeddedFlags = gpu::kCompileDebug | gpu::kCompileSkipOptimization;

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
         return app.m_lightShader != nullptr && SwapInPixelShader(DeviceOf(app), code, app.m_lightShader->m_pixelShader);
     }},
    {"source/render/skybox.vs", kSkyboxVertexShaderText, "main", "vs_5_0", kEmbeddedFlags,
     gpu::ShaderIncludes::Standard,
     [](Application& app, const gpu::Blob& code) {
         SkyboxRenderer* sky = app.m_skyboxRenderer;
         return sky != nullptr && SwapInVertexShader(DeviceOf(app), code, kSkyboxInputElements, sky->m_vertexShader,
                                                     sky->m_inputLayout);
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
         return fade != nullptr && SwapInVertexShader(DeviceOf(app), code, kFadeInputElements, fade->m_vertexShader,
                                                      fade->m_inputLayout);
     }},
    {"source/render/fade.ps", kFadePixelShaderText, "main", "ps_4_0", 0, gpu::ShaderIncludes::None,
     [](Application& app, const gpu::Blob& code) {
         return app.m_fadeOverlay != nullptr &&
                SwapInPixelShader(DeviceOf(app), code, app.m_fadeOverlay->m_pixelShader);
     }},
    {kFontVertexShaderPath, {}, "FontVertexShader", "vs_5_0", gpu::kCompileEnableStrictness,
     gpu::ShaderIncludes::None,
     [](Application& app, const gpu::Blob& code) {
         FontShader* font = FontShaderOf(app);
         return font != nullptr && SwapInVertexShader(DeviceOf(app), code, kFontInputElements, font->m_vertexShader,
                                                      font->m_inputLayout);
     }},
    {kFontPixelShaderPath, {}, "FontPixelShader", "ps_5_0", gpu::kCompileEnableStrictness,
     gpu::ShaderIncludes::None,
     [](Application& app, const gpu::Blob& code) {
         FontShader* font = FontShaderOf(app);
         return font != nullptr && SwapInPixelShader(DeviceOf(app), code, font->m_pixelShader);
     }},
};
constexpr std::size_t kShaderCount = std::size(kShaderFiles);

// The whole file at `path` as the archive's readers see it (the content folder laid over the
// archive); throws std::runtime_error as ReadArchiveFile does.
std::vector<char> ReadContent(const char* path) {
    const std::string bytes = ReadArchiveFile(path);
    return std::vector<char>(bytes.begin(), bytes.end());
}

// Loads the stage model's files into a model of its own and, when all of them loaded, gives its
// buffers and texture to `model` (which keeps its placement). `why` says what failed.
bool ReplaceModel(Application& app, Model* model, const StageModel& stage, std::string& why) {
    if (model == nullptr || app.m_graphics == nullptr) {
        return true;
    }
    Model fresh;
    try {
        if (!LoadStageModel(fresh, stage, app.m_graphics->m_device, app.m_graphics->m_context)) {
            why = "not a model (or texture) the demo can draw";
            return false;
        }
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    }
    std::swap(model->m_vertexBuffer, fresh.m_vertexBuffer);
    std::swap(model->m_indexBuffer, fresh.m_indexBuffer);
    std::swap(model->m_vertexCount, fresh.m_vertexCount);
    std::swap(model->m_indexCount, fresh.m_indexCount);
    std::swap(model->m_texture, fresh.m_texture);
    std::swap(model->m_vertices, fresh.m_vertices);
    fresh.Release();
    return true;
}

bool ReplaceTexture(Application& app, Model* model, const char* path, std::string& why) {
    if (model == nullptr || model->m_texture == nullptr || app.m_graphics == nullptr) {
        return true;
    }
    auto* fresh = new Texture();
    // As the model's start-up loads it: from the archive, rows in stored order.
    if (!fresh->Load(app.m_graphics->m_device, app.m_graphics->m_context, path, true, true, false)) {
        delete fresh;
        why = "not a 32-bit TGA the demo can read";
        return false;
    }
    std::swap(model->m_texture, fresh);
    fresh->Release();
    delete fresh;
    return true;
}

bool ReplaceSky(Application& app, std::string& why) {
    SkyboxRenderer* sky = app.m_skyboxRenderer;
    if (sky == nullptr) {
        return true;
    }
    gpu::ShaderResourceView* view = nullptr;
    const gpu::Result result = LoadDdsTexture(sky->m_device, kSkyboxCubeMapPath, &view);
    if (gpu::Failed(result) || view == nullptr) {
        gpu::SafeRelease(view);
        char text[64];
        std::snprintf(text, sizeof text, "not a DDS the demo can draw (code 0x%08X)", static_cast<unsigned>(result));
        why = text;
        return false;
    }
    gpu::SafeRelease(sky->m_cubeView);
    sky->m_cubeView = view;
    return true;
}

bool ReplaceMusic(Application& app, std::string& why) {
    try {
        if (!app.m_avSync.ReplaceMusic(ReadContent(kMusicFileName))) {
            why = "not an MP3 the demo can play";
            return false;
        }
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    }
    return true;
}

// One file of the content folder and how its asset is loaded again; `why` says what failed.
struct ContentFile {
    const char* path;
    bool (*reload)(Application& application, std::string& why);
};

const ContentFile kContentFiles[] = {
    {kStageMars.geometry,
     [](Application& app, std::string& why) {
         // The planet and its moon are one geometry.
         return ReplaceModel(app, app.m_marsModel, kStageMars, why) &&
                ReplaceModel(app, app.m_plutoModel, kStagePluto, why);
     }},
    {kStageSpaceship.geometry,
     [](Application& app, std::string& why) { return ReplaceModel(app, app.m_spaceshipModel, kStageSpaceship, why); }},
    {kStageMars.texture,
     [](Application& app, std::string& why) { return ReplaceTexture(app, app.m_marsModel, kStageMars.texture, why); }},
    {kStagePluto.texture,
     [](Application& app, std::string& why) { return ReplaceTexture(app, app.m_plutoModel, kStagePluto.texture, why); }},
    {kStageSpaceship.texture,
     [](Application& app, std::string& why) {
         return ReplaceTexture(app, app.m_spaceshipModel, kStageSpaceship.texture, why);
     }},
    {"dat/skybox03.dds", ReplaceSky},
    {kMusicFileName, ReplaceMusic},
};
constexpr std::size_t kFileCount = kShaderCount + std::size(kContentFiles);

// The folder of the working directory laid over the archive.
constexpr const char* kContentFolder = "dat";

const char* PathOf(std::size_t index) {
    return index < kShaderCount ? kShaderFiles[index].path : kContentFiles[index - kShaderCount].path;
}

std::optional<std::size_t> FileIndex(std::string_view path) {
    for (std::size_t i = 0; i < kFileCount; ++i) {
        if (path == PathOf(i)) {
            return i;
        }
    }
    return std::nullopt;
}

// The whole file, or nothing when it cannot be opened.
std::optional<std::string> ReadWhole(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

std::string BlobText(const gpu::Blob* blob) {
    return blob == nullptr ? std::string()
                           : std::string(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
}

// Each line of `text` that says something, the folder of a watched file's path dropped from its
// start so that the line keeps room for the message.
void AppendLines(const std::string& text, std::vector<std::string>& lines) {
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        for (std::size_t i = 0; i < kFileCount; ++i) {
            const std::string_view path = PathOf(i);
            if (line.compare(0, path.size(), path) == 0) {
                line.erase(0, path.rfind('/') + 1);
                break;
            }
        }
        lines.push_back(std::move(line));
    }
}

} // namespace

void LayContentFolderOverArchive() {
    std::error_code error;
    if (std::filesystem::is_directory(kContentFolder, error)) {
        MountFolderOverArchive(std::filesystem::canonical(kContentFolder, error).string(), kContentFolder);
    }
}

std::vector<std::string> LiveContentPaths() {
    std::vector<std::string> paths;
    for (const ContentFile& file : kContentFiles) {
        paths.emplace_back(file.path);
    }
    return paths;
}

std::vector<std::string> LiveShaderPaths() {
    std::vector<std::string> paths;
    for (const ShaderFile& file : kShaderFiles) {
        paths.emplace_back(file.path);
    }
    return paths;
}

LiveAuthoring::LiveAuthoring(Application& application) : m_application(application), m_errors(kFileCount) {
    // Room for a change of every file, so that taking changes allocates nothing.
    m_pending.reserve(kFileCount);
}

LiveAuthoring::~LiveAuthoring() { platform::WatchFiles({}); }

void LiveAuthoring::Start() {
    std::vector<std::string> watched = LiveShaderPaths();
    std::error_code error;
    if (std::filesystem::is_directory(kContentFolder, error)) {
        const std::vector<std::string> content = LiveContentPaths();
        watched.insert(watched.end(), content.begin(), content.end());
    }
    platform::WatchFiles(watched);
    for (const ShaderFile& file : kShaderFiles) {
        if (file.shipped.empty()) {
            continue; // the font's files are what the overlay was made from
        }
        const std::optional<std::string> text = ReadWhole(file.path);
        if (text.has_value() && *text != file.shipped) {
            Reload(file.path);
        }
    }
    m_reloads = 0;
}

void LiveAuthoring::FileChanged(std::string_view path, Clock::time_point when) {
    const std::optional<std::size_t> file = FileIndex(path);
    if (!file.has_value()) {
        return;
    }
    for (Pending& pending : m_pending) {
        if (pending.file == *file) {
            pending.last = when;
            return;
        }
    }
    m_pending.push_back({*file, when});
}

int LiveAuthoring::ReloadSettled(Clock::time_point now) {
    int reloaded = 0;
    for (std::size_t i = 0; i < m_pending.size();) {
        if (now - m_pending[i].last < kSettleTime) {
            ++i;
            continue;
        }
        const std::size_t file = m_pending[i].file;
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
        Reload(PathOf(file));
        ++reloaded;
    }
    return reloaded;
}

bool LiveAuthoring::Reload(std::string_view path) {
    const std::optional<std::size_t> index = FileIndex(path);
    if (!index.has_value()) {
        return false;
    }
    if (*index >= kShaderCount) {
        return ReloadContent(*index);
    }
    const ShaderFile& file = kShaderFiles[*index];
    // A file removed gives the program's own text back; the font's files have none, and stay.
    std::optional<std::string> text = ReadWhole(file.path);
    if (!text.has_value()) {
        if (file.shipped.empty()) {
            return false;
        }
        text = std::string(file.shipped);
    }
    ++m_reloads;
    gpu::Blob* code = nullptr;
    gpu::Blob* errors = nullptr;
    // Named by its path, so that the compiler's messages say which file and line.
    const gpu::Result result =
        gpu::CompileShader(*text, file.path, file.entryPoint, file.profile, &code, &errors, file.flags, file.includes);
    const BlobPtr codeOwner(code);
    const BlobPtr errorsOwner(errors);
    std::string error;
    if (gpu::Failed(result) || code == nullptr) {
        error = BlobText(errors);
        if (error.empty()) {
            error = std::string(file.path) + ": error: the shader does not compile";
        }
    } else if (!file.use(m_application, *code)) {
        error = std::string(file.path) + ": error: the shader's objects cannot be made from its code";
    }
    if (!error.empty()) {
        platform::DebugOutput(error.back() == '\n' ? error : error + '\n');
    }
    SetError(*index, std::move(error));
    platform::ReportFileOutcome(file.path, m_errors[*index]);
    return m_errors[*index].empty();
}

bool LiveAuthoring::ReloadContent(std::size_t index) {
    const ContentFile& file = kContentFiles[index - kShaderCount];
    ++m_reloads;
    std::string why;
    std::string error;
    if (!file.reload(m_application, why)) {
        // The file's name and why: the asset stays as it was.
        error = std::string(file.path) + ": " + why;
        platform::DebugOutput(error + '\n');
    }
    SetError(index, std::move(error));
    platform::ReportFileOutcome(file.path, m_errors[index]);
    return m_errors[index].empty();
}

void LiveAuthoring::SetError(std::size_t index, std::string error) {
    if (error != m_errors[index]) {
        m_errors[index] = std::move(error);
        ShowErrors();
    }
}

void LiveAuthoring::ShowErrors() {
    m_errorLines.clear();
    for (const std::string& error : m_errors) {
        AppendLines(error, m_errorLines);
    }
    if (m_errorLines.size() > kHudErrorLines) {
        m_errorLines.resize(kHudErrorLines);
    }
    if (m_application.m_hudText != nullptr) {
        m_application.m_hudText->ShowErrorLines(m_errorLines);
    }
}

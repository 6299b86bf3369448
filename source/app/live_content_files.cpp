#include "app/live_content_files.h"

#include "app/application.h"
#include "archive/archive.h"
#include "assets/dds_texture.h"
#include "assets/model.h"
#include "assets/texture.h"
#include "content/shipped_stage.h"
#include "render/graphics_device.h"
#include "render/skybox_renderer.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <utility>
#include <vector>

namespace {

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
    const gpu::Result result = LoadDdsTexture(sky->m_device, kStageSkyCubeMapPath, &view);
    if (gpu::Failed(result) || view == nullptr) {
        gpu::SafeRelease(view);
        char text[64];
        std::snprintf(text, sizeof text, "not a DDS the demo can draw (code 0x%08X)",
                      static_cast<unsigned>(result));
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
     [](Application& app, std::string& why) {
         return ReplaceModel(app, app.m_spaceshipModel, kStageSpaceship, why);
     }},
    {kStageMars.texture,
     [](Application& app, std::string& why) {
         return ReplaceTexture(app, app.m_marsModel, kStageMars.texture, why);
     }},
    {kStagePluto.texture,
     [](Application& app, std::string& why) {
         return ReplaceTexture(app, app.m_plutoModel, kStagePluto.texture, why);
     }},
    {kStageSpaceship.texture,
     [](Application& app, std::string& why) {
         return ReplaceTexture(app, app.m_spaceshipModel, kStageSpaceship.texture, why);
     }},
    {kStageSkyCubeMapName, ReplaceSky},
    {kMusicFileName, ReplaceMusic},
};
// The folder of the working directory laid over the archive.
constexpr const char* kContentFolder = "dat";

} // namespace

void LayContentFolderOverArchive() {
    std::error_code error;
    if (HasContentFolder()) {
        MountFolderOverArchive(std::filesystem::canonical(kContentFolder, error).string(), kContentFolder);
    }
}

bool HasContentFolder() {
    std::error_code error;
    return std::filesystem::is_directory(kContentFolder, error);
}

std::size_t LiveContentFileCount() {
    return std::size(kContentFiles);
}

const char* LiveContentFilePath(std::size_t index) {
    return kContentFiles[index].path;
}

std::string ReloadLiveContentFile(Application& application, std::size_t index) {
    const ContentFile& file = kContentFiles[index];
    std::string why;
    return file.reload(application, why) ? std::string() : std::string(file.path) + ": " + why;
}

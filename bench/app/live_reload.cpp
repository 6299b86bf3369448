// How soon demo-debug shows a save: from the write of a file to the end of the first frame drawn
// with what it holds (the settle time, the compile or load and the frame included), median of 20
// saves each, on the headless context at 1280 x 720 with frames run back to back. The saves: a
// sky pixel shader (a colour of its own each time), the sky cube (the generated 33 MB BC7 file)
// and a planet texture (the generated 4 MB TGA), written into a working directory of the run's
// own as an author's editor or the generators would.
// Usage: live_reload [saves]
#include "app/application.h"
#include "app/live_authoring.h"
#include "app/live_content_files.h"
#include "assets/model.h"
#include "platform/message_pump.h"
#include "render/graphics_device.h"
#include "render/skybox_renderer.h"
#include "stepped_demo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Replaced(std::string text, const std::string& what, const std::string& by) {
    const std::size_t at = text.find(what);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the shipped text has no \"%s\"\n", what.c_str());
        std::exit(1);
    }
    return text.replace(at, what.size(), by);
}

// Takes the file changes waiting (as the message loop does, one a pass, here all of them), then runs
// a frame and waits for it to be drawn.
void PumpAndFrame(SteppedDemo& demo, gpu::Image& image) {
    platform::Message message;
    while (platform::PeekAndDispatchMessage(message)) {
        if (message.kind == platform::MessageKind::FileChanged) {
            demo.Host().m_liveAuthoring->FileChanged(message.path, Clock::now());
        }
    }
    demo.Frame();
    demo.Host().m_application->m_graphics->m_swapChain->ReadBackPresented(&image);
}

// Milliseconds from each save to the end of the first frame after which `shows` holds for it.
std::vector<double> Measure(SteppedDemo& demo, int saves, const std::function<void(int)>& save,
                            const std::function<bool()>& shows) {
    std::vector<double> times;
    gpu::Image image;
    for (int i = 0; i < saves; ++i) {
        // Frames before the save, so that each starts from a steady demo.
        for (int warm = 0; warm < 3; ++warm) {
            PumpAndFrame(demo, image);
        }
        const Clock::time_point written = Clock::now();
        save(i);
        do {
            PumpAndFrame(demo, image);
        } while (!shows() && Clock::now() - written < std::chrono::seconds(10));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
    }
    return times;
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double median = times.size() % 2 != 0
                              ? times[times.size() / 2]
                              : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2.0;
    std::printf("%-34s median %7.1f ms, fastest %7.1f ms, slowest %7.1f ms (%zu saves)\n", what, median,
                times.front(), times.back(), times.size());
}

} // namespace

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const char* buildDir = std::getenv("DEMO_BUILD_DIR");
    const fs::path build = buildDir != nullptr ? fs::path(buildDir) : fs::path(DEMO_BUILD_DIR);
    const fs::path source = DEMO_SOURCE_DIR;

    // A working directory of the run's own, laid out as build/run is: the shader files and dat/.
    std::string pattern = (fs::temp_directory_path() / "live-reload-XXXXXX").string();
    const fs::path work = ::mkdtemp(pattern.data());
    const fs::path previous = fs::current_path();
    fs::current_path(work);
    fs::create_directories("source/render");
    fs::create_directories("dat/models");
    for (const std::string& path : LiveShaderPaths()) {
        if (fs::path(path).parent_path() == "source/render") {
            fs::copy_file(source / path, path);
        }
    }

    {
        SteppedDemo demo(1280, 720);
        if (!demo.Ok()) {
            std::fprintf(stderr, "the demo did not start\n");
            return 1;
        }
        LayContentFolderOverArchive();
        demo.Host().m_liveAuthoring = new LiveAuthoring(*demo.Host().m_application);
        demo.Host().m_liveAuthoring->Start();
        demo.RunTo(20.0);
        Application& app = *demo.Host().m_application;
        std::printf("headless 1280 x 720, renderer %s, settle time %lld ms\n",
                    app.m_graphics->m_device->GetRendererName(), static_cast<long long>(kSettleTime.count()));

        const std::string skyShader = ReadWhole("source/render/skybox.ps");
        const void* lastShader = app.m_skyboxRenderer->m_pixelShader;
        Report(
            "sky pixel shader",
            Measure(
                demo, saves,
                [&](int i) {
                    const std::string colour =
                        "float4(" + std::to_string((i % 10) / 10.0) + ", 1.0f, 0.0f, 1.0f)";
                    Write("source/render/skybox.ps",
                          Replaced(skyShader, "SkyboxTexture.Sample(SkyboxSampler, input.TexCoord)", colour));
                },
                [&] {
                    const bool changed = app.m_skyboxRenderer->m_pixelShader != lastShader;
                    lastShader = app.m_skyboxRenderer->m_pixelShader;
                    return changed;
                }));
        Write("source/render/skybox.ps", skyShader);

        const std::string generatedSky = ReadWhole(build / "dat/skybox03.dds");
        const void* lastSky = app.m_skyboxRenderer->m_cubeView;
        const auto skyShows = [&] {
            const bool changed = app.m_skyboxRenderer->m_cubeView != lastSky;
            lastSky = app.m_skyboxRenderer->m_cubeView;
            return changed;
        };
        Report("sky cube (generated, 33 MB BC7)",
               Measure(
                   demo, saves, [&](int) { Write("dat/skybox03.dds", generatedSky); }, skyShows));

        const std::string generatedTexture = ReadWhole(build / "dat/models/planet_mars_texture.tga");
        const void* lastTexture = app.m_marsModel->m_texture;
        const auto textureShows = [&] {
            const bool changed = app.m_marsModel->m_texture != lastTexture;
            lastTexture = app.m_marsModel->m_texture;
            return changed;
        };
        Report("planet texture (generated, 4 MB)",
               Measure(
                   demo, saves, [&](int) { Write("dat/models/planet_mars_texture.tga", generatedTexture); },
                   textureShows));
    }
    fs::current_path(previous);
    fs::remove_all(work);
    return 0;
}

// Start-up from "Demo" to the first presented frame, step by step, beside a floor program that does
// only what no start-up can avoid: open the same window and OpenGL context, inflate the same files
// from the embedded archive, upload the same textures and present once. Both run in turn in the
// same process (windowed, no vertical sync), so they meet the same machine load.
//
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/app/startup_bench [runs]
#include "app/application.h"
#include "app/demo_host.h"
#include "app/demo_settings.h"
#include "app/render_pass.h"
#include "app/startup_timeline.h"
#include "archive/archive.h"
#include "assets/dds_file.h"
#include "assets/dds_layout.h"
#include "gpu/device.h"
#include "platform/window.h"
#include "render/graphics_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

const char* const kArchiveFiles[] = {
    "dat/models/new-mars.txt",        "dat/models/spaceship-y11.4.txt", "dat/models/planet_mars_texture.tga",
    "dat/models/planet_pluto_texture.tga", "dat/models/spaceship-11.tga", "dat/skybox03.dds",
    "dat/vertical-cosmos_34.mp3",
};

using Steps = std::vector<std::pair<std::string, double>>;

// The demo's own start-up, as the entry point runs it after "Demo", up to the first present.
Steps DemoStartUp() {
    ClearStartupTimeline();
    ResetFirstPresentLatch();
    ResetFadeOutLatch();
    MarkStartupStep(StartupStep::Begin);
    auto* host = new DemoHost();
    Steps steps;
    if (host->StartUp()) {
        while (!FirstPresentDone() && host->Frame()) {
        }
        const std::pair<const char*, StartupStep> named[] = {
            {"window (archive mounted)", StartupStep::Window}, {"audio output", StartupStep::Audio},
            {"music", StartupStep::Music},                     {"context", StartupStep::Context},
            {"scenes", StartupStep::Scenes},                   {"overlay", StartupStep::Overlay},
            {"models", StartupStep::Models},                   {"light shader", StartupStep::LightShader},
            {"sky shaders", StartupStep::SkyShaders},          {"sky cube", StartupStep::SkyCube},
            {"fade overlay", StartupStep::FadeOverlay},        {"first frame", StartupStep::FirstFrame},
        };
        Clock::time_point previous = StartupStepEnd(StartupStep::Begin);
        for (const auto& [name, step] : named) {
            const Clock::time_point end = StartupStepEnd(step);
            steps.emplace_back(name, Ms(previous, end));
            previous = end;
        }
        steps.emplace_back("total", Ms(StartupStepEnd(StartupStep::Begin), previous));
    } else {
        std::fprintf(stderr, "the demo did not start\n");
    }
    const Clock::time_point teardown = Clock::now();
    host->Teardown();
    delete host;
    steps.emplace_back("(teardown)", Ms(teardown, Clock::now()));
    return steps;
}

// What no start-up can avoid.
Steps FloorStartUp() {
    Steps steps;
    const Clock::time_point begin = Clock::now();
    Clock::time_point mark = begin;
    auto step = [&](const char* name) {
        const Clock::time_point now = Clock::now();
        steps.emplace_back(name, Ms(mark, now));
        mark = now;
    };
    Mount();
    platform::ModuleHandle module = platform::OwnModule();
    platform::RegisterWindowClass(module, u"Engine", [](const platform::Message&) { return false; });
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    platform::WindowHandle window = platform::CreateDemoWindow(
        u"Engine", u"Engine", (screen.width - kWidth) / 2, (screen.height - kHeight) / 2, kWidth, kHeight, module);
    platform::ShowAndFocus(window);
    step("window (archive mounted)");

    gpu::SwapChainDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.outputWindow = window;
    gpu::SwapChain* swapChain = nullptr;
    gpu::Device* device = nullptr;
    gpu::DeviceContext* context = nullptr;
    if (gpu::Failed(gpu::CreateDeviceAndSwapChain(desc, &swapChain, &device, &context))) {
        std::fprintf(stderr, "no context\n");
        std::exit(1);
    }
    step("context");

    std::map<std::string, std::string> files;
    for (const char* path : kArchiveFiles) {
        files[path] = ReadArchiveFile(path);
        step(path);
    }

    std::vector<gpu::Object*> created;
    for (const char* path : {"dat/models/planet_mars_texture.tga", "dat/models/planet_pluto_texture.tga",
                             "dat/models/spaceship-11.tga"}) {
        const std::string& bytes = files[path];
        // 32-bit TGA, 18-byte header: width and height at 12 and 14, the pixels right after.
        const auto width = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[12]) |
                                                      static_cast<unsigned char>(bytes[13]) << 8);
        const auto height = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[14]) |
                                                       static_cast<unsigned char>(bytes[15]) << 8);
        gpu::TextureDesc texture;
        texture.dimension = gpu::TextureDimension::Texture2D;
        texture.width = width;
        texture.height = height;
        texture.mipLevels = 0;
        texture.arraySize = 1;
        texture.format = gpu::Format::B8G8R8A8_UNorm;
        texture.bindFlags = gpu::kBindShaderResource | gpu::kBindRenderTarget;
        texture.miscFlags = gpu::kMiscGenerateMips;
        gpu::Texture* made = nullptr;
        gpu::ShaderResourceView* view = nullptr;
        if (gpu::Succeeded(device->CreateTexture(texture, nullptr, &made))) {
            context->UpdateSubresource(made, 0, nullptr, bytes.data() + 18, width * 4, 0);
            if (gpu::Succeeded(device->CreateShaderResourceView(made, nullptr, &view))) {
                context->GenerateMips(view);
                created.push_back(view);
            }
            created.push_back(made);
        }
    }
    step("upload the three 2D textures");
    {
        // The sky cube with every level as stored (the device decodes its blocks where it must).
        const std::string& bytes = files["dat/skybox03.dds"];
        DdsDescription description;
        DdsLayout layout;
        const std::span<const std::byte> file(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
        if (gpu::Succeeded(ReadDdsHeader(file, description)) &&
            gpu::Succeeded(LayoutDdsData(description, 0, layout))) {
            gpu::TextureDesc cube;
            cube.dimension = gpu::TextureDimension::Texture2D;
            cube.width = layout.width;
            cube.height = layout.height;
            cube.mipLevels = layout.mipCount;
            cube.arraySize = description.arraySize;
            cube.format = description.format;
            cube.bindFlags = gpu::kBindShaderResource;
            cube.miscFlags = gpu::kMiscTextureCube;
            std::vector<gpu::SubresourceData> levels;
            for (const DdsSubresource& level : layout.subresources) {
                levels.push_back({level.bytes, level.rowPitch, level.slicePitch});
            }
            gpu::Texture* made = nullptr;
            gpu::ShaderResourceView* view = nullptr;
            if (gpu::Succeeded(device->CreateTexture(cube, levels.data(), &made))) {
                if (gpu::Succeeded(device->CreateShaderResourceView(made, nullptr, &view))) {
                    created.push_back(view);
                }
                created.push_back(made);
            }
        }
    }
    step("upload the sky cube");

    gpu::Texture* back = nullptr;
    gpu::RenderTargetView* target = nullptr;
    swapChain->GetBuffer(0, &back);
    device->CreateRenderTargetView(back, nullptr, &target);
    const float black[4] = {0, 0, 0, 1};
    context->ClearRenderTargetView(target, black);
    swapChain->Present(0, 0);
    step("first frame");
    steps.emplace_back("total", Ms(begin, mark));

    for (gpu::Object* object : created) {
        object->Release();
    }
    target->Release();
    back->Release();
    context->Release();
    device->Release();
    swapChain->Release();
    platform::DestroyDemoWindow(window);
    platform::UnregisterWindowClass(u"Engine", module);
    UnmountArchive();
    return steps;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void Print(const char* title, const std::vector<Steps>& runs) {
    std::printf("\n%s (median of %zu runs, ms)\n", title, runs.size());
    if (runs.empty()) {
        return;
    }
    for (std::size_t i = 0; i < runs.front().size(); ++i) {
        std::vector<double> values;
        for (const Steps& run : runs) {
            if (i < run.size()) {
                values.push_back(run[i].second);
            }
        }
        std::printf("  %-40s %9.1f\n", runs.front()[i].first.c_str(), Median(values));
    }
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    DemoSettings& settings = Settings();
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fullscreen = false;
    settings.vsync = false;
    std::vector<Steps> demo;
    std::vector<Steps> floor;
    for (int i = 0; i < runs; ++i) {
        floor.push_back(FloorStartUp());
        demo.push_back(DemoStartUp());
    }
    Print("floor: window, context, inflate, upload, present", floor);
    Print("demo: from \"Demo\" to the first presented frame", demo);
    return 0;
}

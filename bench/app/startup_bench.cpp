// Start-up from "Demo" to the first presented frame, step by step, beside two programs that do the
// same work with less:
// - the floor does only what no start-up can avoid: open the same window and OpenGL context, inflate
//   the same files from the embedded archive, upload the same textures and present once;
// - the limit does that work as fast as this machine can: zlib inflates the same deflated bytes
//   straight from memory, the sky cube is decoded on every core while its RGBA8 storage is made,
//   and each level goes up as soon as it is decoded.
// All three run in turn in the same process (windowed, no vertical sync), so they meet the same
// machine load.
//
// Needs a display, one that does not reset itself when its last client leaves: every start-up here
// opens and closes the window system, and a resetting server (Xvfb's default, so plain xvfb-run)
// refuses the next one now and then. On a server of its own:
//   tests/app/end_to_end/own_display.sh 1920x1080 build/bench/app/startup_bench [runs]
#include "archive/archive.h"
#include "assets/dds_file.h"
#include "assets/dds_layout.h"
#include "content/shipped_stage.h"
#include "demo_startup.h"
#include "gpu/bc_decode.h"
#include "gpu/block_decode_queue.h"
#include "gpu/device.h"
#include "platform/window.h"
#include "platform/resources.h"
#include "raw_inflate.h"

#include <zip.h>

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

// The files the start-up reads: the stage's models, the sky and the music.
const char* const kArchiveFiles[] = {
    kStageMars.geometry, kStageSpaceship.geometry, kStageMars.texture, kStagePluto.texture, kStageSpaceship.texture,
    "dat/skybox03.dds",  "dat/vertical-cosmos_34.mp3",
};

// The deflated bytes of every file the start-up reads, taken from the embedded archive beforehand
// (not timed), for the limit's inflate.
struct Deflated {
    std::string compressed;
    std::size_t size = 0;
};

std::map<std::string, Deflated> DeflatedFiles() {
    std::map<std::string, Deflated> files;
    const auto resource = platform::FindResource(platform::kArchiveResourceId);
    if (!resource) {
        return files;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(resource->data(), resource->size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        return files;
    }
    for (const char* path : kArchiveFiles) {
        zip_stat_t stat;
        if (zip_stat(archive, path, 0, &stat) != 0 || stat.comp_method != ZIP_CM_DEFLATE) {
            continue;
        }
        Deflated entry{std::string(stat.comp_size, '\0'), stat.size};
        zip_file_t* file = zip_fopen(archive, path, ZIP_FL_COMPRESSED);
        zip_fread(file, entry.compressed.data(), stat.comp_size);
        zip_fclose(file);
        files[path] = std::move(entry);
    }
    zip_close(archive);
    return files;
}

std::string Inflate(const Deflated& entry) {
    std::string output(entry.size, '\0');
    InflateRaw(entry.compressed, output.data(), output.size());
    return output;
}

// The sky cube's texture as the file lays it out, in `format` (the file's own, or RGBA8 when its
// blocks are decoded beforehand).
gpu::TextureDesc SkyCubeDesc(const DdsDescription& description, const DdsLayout& layout, gpu::Format format) {
    gpu::TextureDesc cube;
    cube.dimension = gpu::TextureDimension::Texture2D;
    cube.width = layout.width;
    cube.height = layout.height;
    cube.mipLevels = layout.mipCount;
    cube.arraySize = description.arraySize;
    cube.format = format;
    cube.bindFlags = gpu::kBindShaderResource;
    cube.miscFlags = gpu::kMiscTextureCube;
    return cube;
}

// The limit's sky cube: decoded on every core into RGBA8 while the storage is made, each level
// uploaded as soon as it is whole.
void UploadDecodedSkyCube(gpu::Device* device, gpu::DeviceContext* context, const DdsDescription& description,
                          const DdsLayout& layout, std::vector<gpu::Object*>& created) {
    std::vector<gpu::BlockDecodeQueue::Image> images;
    for (std::size_t i = 0; i < layout.subresources.size(); ++i) {
        const std::uint32_t level = static_cast<std::uint32_t>(i % layout.mipCount);
        images.push_back({description.format, reinterpret_cast<const std::uint8_t*>(layout.subresources[i].bytes),
                          std::max(1u, layout.width >> level), std::max(1u, layout.height >> level)});
    }
    gpu::BlockDecodeQueue decodes(images);
    gpu::Texture* made = nullptr;
    if (gpu::Failed(device->CreateTexture(SkyCubeDesc(description, layout, gpu::Format::R8G8B8A8_UNorm),
                                          nullptr, &made))) {
        return;
    }
    const unsigned texelBytes = gpu::DecodedTexelBytes(description.format);
    for (std::size_t i = 0; i < images.size(); ++i) {
        context->UpdateSubresource(made, static_cast<std::uint32_t>(i), nullptr, decodes.Wait(i),
                                   images[i].width * texelBytes, 0);
        decodes.Release(i);
    }
    gpu::ShaderResourceView* view = nullptr;
    if (gpu::Succeeded(device->CreateShaderResourceView(made, nullptr, &view))) {
        created.push_back(view);
    }
    created.push_back(made);
}

// What no start-up can avoid (the floor), or the same done as fast as the machine can (the limit,
// given the deflated files).
Steps FloorStartUp(const std::map<std::string, Deflated>* limit = nullptr) {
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
        u"Engine", u"Engine", (screen.width - kStartupWidth) / 2, (screen.height - kStartupHeight) / 2,
        kStartupWidth, kStartupHeight, module);
    platform::ShowAndFocus(window);
    step("window (archive mounted)");

    gpu::SwapChainDesc desc;
    desc.width = kStartupWidth;
    desc.height = kStartupHeight;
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
        files[path] = limit != nullptr ? Inflate(limit->at(path)) : ReadArchiveFile(path);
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
        if (limit != nullptr && gpu::Succeeded(ReadDdsHeader(file, description)) &&
            gpu::Succeeded(LayoutDdsData(description, 0, layout)) && gpu::CanDecodeBlocks(description.format)) {
            UploadDecodedSkyCube(device, context, description, layout, created);
        } else if (gpu::Succeeded(ReadDdsHeader(file, description)) &&
                   gpu::Succeeded(LayoutDdsData(description, 0, layout))) {
            std::vector<gpu::SubresourceData> levels;
            for (const DdsSubresource& level : layout.subresources) {
                levels.push_back({level.bytes, level.rowPitch, level.slicePitch});
            }
            gpu::Texture* made = nullptr;
            gpu::ShaderResourceView* view = nullptr;
            if (gpu::Succeeded(device->CreateTexture(SkyCubeDesc(description, layout, description.format),
                                                     levels.data(), &made))) {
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

} // namespace

int main(int argc, char** argv) {
    StartLikeTheDemo(argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    UseStartupSettings();
    Mount(); // the resource is found the same way the demo finds it
    const std::map<std::string, Deflated> deflated = DeflatedFiles();
    UnmountArchive();
    if (deflated.size() != std::size(kArchiveFiles)) {
        std::fprintf(stderr, "the embedded archive lacks a file the start-up reads\n");
        return 1;
    }
    std::vector<Steps> demo;
    std::vector<Steps> floor;
    std::vector<Steps> limit;
    for (int i = 0; i < runs; ++i) {
        limit.push_back(FloorStartUp(&deflated));
        floor.push_back(FloorStartUp());
        demo.push_back(DemoStartUp());
    }
    Print("limit: the floor's work at this machine's speed (zlib inflate, decode on every core, upload as decoded)",
          limit);
    Print("floor: window, context, inflate, upload, present", floor);
    Print("demo: from \"Demo\" to the first presented frame", demo);
    return 0;
}

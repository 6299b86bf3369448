// The graphics layer's and the renderers' costs on the headless context: compiling the demo's three
// embedded shader pairs and creating the renderers at start-up, one demo frame drawn from the
// shipped content (time, CPU time of the drawing thread, heap allocations), and creating and
// decoding the demo's BC7 sky cube.
#include "gpu/bc_decode.h"
#include "gpu/gl/gl_driver_decode.h"
#include "gpu/shader_compiler.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "render/light_shader.h"
#include "render/skybox_renderer.h"
#include "shipped_scene.h"
#include "support/allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ShaderText {
    std::string_view text;
    const char* entry;
    const char* profile;
};

const ShaderText kEmbeddedPairs[] = {
    {kFadeVertexShaderText, "main", "vs_4_0"},
    {kFadePixelShaderText, "main", "ps_4_0"},
    {kLightVertexShaderText, "LightVertexShader", "vs_5_0"},
    {kLightPixelShaderText, "LightPixelShader", "ps_5_0"},
    {kSkyboxVertexShaderText, "main", "vs_5_0"},
    {kSkyboxPixelShaderText, "main", "ps_5_0"},
};

const std::string kArchivePath = std::string(DEMO_BUILD_DIR) + "/orvane-alpha.zip";

double CpuMilliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// CPU time of the calling thread: on a shared machine, wall time also counts other processes.
double ThreadCpuMilliseconds() { return CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID); }
// CPU time of the whole process, the software renderer's own threads included.
double ProcessCpuMilliseconds() { return CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID); }

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<gpu::Blob*> CompileAll() {
    std::vector<gpu::Blob*> code;
    for (const ShaderText& shader : kEmbeddedPairs) {
        gpu::Blob* blob = nullptr;
        gpu::CompileShader(shader.text, "bench", shader.entry, shader.profile, &blob, nullptr);
        code.push_back(blob);
    }
    return code;
}

// Registered first, run once: the compiler's first use in the process (its start-up included),
// then the driver's part (creating the six shaders on a device).
void BM_CompileThreePairsFirstUse(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        std::vector<gpu::Blob*> code = CompileAll();
        const double cpuCompiled = ThreadCpuMilliseconds();
        const double compiledMs = MillisecondsSince(start);
        state.PauseTiming();
        gpu::Device* device = nullptr;
        gpu::CreateDevice(&device, nullptr);
        state.ResumeTiming();
        const auto created = std::chrono::steady_clock::now();
        const double cpuCreated = ThreadCpuMilliseconds();
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (code[i] == nullptr) {
                state.SkipWithError("an embedded shader did not compile");
                break;
            }
            if (i % 2 == 0) {
                gpu::VertexShader* shader = nullptr;
                device->CreateVertexShader(code[i]->GetBufferPointer(), code[i]->GetBufferSize(), &shader);
                gpu::SafeRelease(shader);
            } else {
                gpu::PixelShader* shader = nullptr;
                device->CreatePixelShader(code[i]->GetBufferPointer(), code[i]->GetBufferSize(), &shader);
                gpu::SafeRelease(shader);
            }
        }
        state.counters["hlsl_to_code_ms"] = compiledMs;
        state.counters["driver_ms"] = MillisecondsSince(created);
        state.counters["hlsl_to_code_cpu_ms"] = cpuCompiled - cpuStart;
        state.counters["driver_cpu_ms"] = ThreadCpuMilliseconds() - cpuCreated;
        for (gpu::Blob* blob : code) {
            gpu::SafeRelease(blob);
        }
        gpu::SafeRelease(device);
    }
}
BENCHMARK(BM_CompileThreePairsFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CompileThreePairs(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<gpu::Blob*> code = CompileAll();
        for (gpu::Blob* blob : code) {
            gpu::SafeRelease(blob);
        }
    }
}
BENCHMARK(BM_CompileThreePairs)->Unit(benchmark::kMillisecond);

// The start-up path of the three shader users as the application runs it: the light shader's and
// the sky renderer's Create (compile, shaders, layouts, states, buffers) and the fade overlay's,
// then the first draw of each pair, which links its program.
void BM_CreateRenderers(benchmark::State& state) {
    GraphicsDevice graphics;
    if (!graphics.Initialise(64, 64, nullptr, 1000.0f, 0.3f, nullptr)) {
        state.SkipWithError("no device");
        return;
    }
    double createMs = 0.0;
    double createCpuMs = 0.0;
    double firstDrawMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        LightShader light;
        const bool made = light.Create(graphics.m_device);
        SkyboxRenderer* sky = SkyboxRenderer::Create(graphics.m_device, graphics.m_context);
        FadeOverlay overlay;
        overlay.Create(graphics.m_device);
        createCpuMs += ThreadCpuMilliseconds() - cpuStart;
        createMs += MillisecondsSince(start);
        if (!made) {
            state.SkipWithError("the light shader could not be created");
        }
        // The first draws: the sky with no cube map, a model draw of no indices still links the
        // program when the shaders are bound, and the overlay.
        const auto drawStart = std::chrono::steady_clock::now();
        graphics.BeginScene();
        sky->Draw(Identity(), graphics.m_projectionMatrix);
        light.Draw(graphics.m_context, 0);
        overlay.m_alpha = 0.5f;
        overlay.Draw(graphics.m_context);
        graphics.EndScene();
        gpu::Image image;
        graphics.m_swapChain->ReadBackPresented(&image);
        firstDrawMs += MillisecondsSince(drawStart);
        state.PauseTiming();
        overlay.Release();
        sky->Release();
        delete sky;
        light.Release();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["create_ms"] = createMs / n;
    state.counters["create_cpu_ms"] = createCpuMs / n;
    state.counters["first_frame_ms"] = firstDrawMs / n;
    graphics.Release();
}
BENCHMARK(BM_CreateRenderers)->Iterations(5)->Unit(benchmark::kMillisecond);

// One frame of the demo's main scene from the shipped files (ShippedScene::DrawMainScene, which
// the previews show as main_scene.png) at the size of the demo's window.
class DemoFrame {
public:
    bool Create(int width, int height, std::string& error) {
        if (!m_graphics.Initialise(width, height, nullptr, 1000.0f, 0.3f, nullptr)) {
            error = "no device";
            return false;
        }
        return m_scene->Create(m_graphics, kArchivePath, error);
    }

    ~DemoFrame() {
        m_scene.reset();
        m_graphics.Release();
    }

    // Everything but the present.
    bool Record(bool draw) {
        m_graphics.BeginScene();
        return m_scene->DrawMainScene(draw);
    }

    // The sky alone, filling the frame.
    void RecordSky() {
        m_graphics.BeginScene();
        m_scene->DrawSky(Identity());
    }

    void Present() { m_graphics.EndScene(); }

    // Waits for the renderer to finish the presented frame by reading it back.
    void Finish() { m_graphics.m_swapChain->ReadBackPresented(&m_image); }

private:
    GraphicsDevice m_graphics;
    std::unique_ptr<ShippedScene> m_scene = std::make_unique<ShippedScene>();
    gpu::Image m_image;
};

// Per frame: the wall time of recording, presenting and waiting for the finished image (the
// software renderer's time; the wait reads the image back, which BM_FrameReadBack measures alone),
// the CPU time of the whole process for all of it (the renderer's threads included: on a loaded
// machine a steadier measure of its work than the wall time), the CPU time of the drawing thread
// while recording and presenting, and the heap allocations made meanwhile (the read-back's own
// are not counted).
void BM_DemoFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // 1: the whole frame (at 64 x 64 nearly all of it is the cost per vertex and per call);
    // 0: the same calls with nothing to draw; 2: the sky alone.
    const std::int64_t what = state.range(2);
    const bool draw = what != 0;
    const bool skyOnly = what == 2;
    DemoFrame frame;
    std::string error;
    if (!frame.Create(width, height, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Warm up: links the programs and lets the driver settle its caches.
    auto record = [&] {
        if (skyOnly) {
            frame.RecordSky();
            return true;
        }
        return frame.Record(draw);
    };
    for (int i = 0; i < 3; ++i) {
        record();
        frame.Present();
        frame.Finish();
    }
    long allocations = 0;
    double cpuMs = 0.0;
    double processCpuMs = 0.0;
    bool ok = true;
    for (auto _ : state) {
        const long allocationsBefore = AllocationCount();
        const double processStart = ProcessCpuMilliseconds();
        const double cpuStart = ThreadCpuMilliseconds();
        ok = record() && ok;
        frame.Present();
        cpuMs += ThreadCpuMilliseconds() - cpuStart;
        allocations += AllocationCount() - allocationsBefore;
        frame.Finish();
        processCpuMs += ProcessCpuMilliseconds() - processStart;
    }
    if (!ok) {
        state.SkipWithError("a model's parameters could not be set");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["thread_cpu_ms"] = cpuMs / n;
    state.counters["process_cpu_ms"] = processCpuMs / n;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_DemoFrame)
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({64, 64, 1})
    ->Args({1280, 720, 2})
    ->Args({1920, 1080, 2})
    ->ArgNames({"width", "height", "draw"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The wait of BM_DemoFrame alone: presenting a cleared frame and reading it back.
void BM_FrameReadBack(benchmark::State& state) {
    GraphicsDevice graphics;
    if (!graphics.Initialise(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), nullptr, 1000.0f,
                             0.3f, nullptr)) {
        state.SkipWithError("no device");
        return;
    }
    gpu::Image image;
    double processCpuMs = 0.0;
    for (auto _ : state) {
        const double processStart = ProcessCpuMilliseconds();
        graphics.BeginScene();
        graphics.EndScene();
        graphics.m_swapChain->ReadBackPresented(&image);
        processCpuMs += ProcessCpuMilliseconds() - processStart;
    }
    state.counters["process_cpu_ms"] = processCpuMs / static_cast<double>(state.iterations());
    state.counters["samples"] = static_cast<double>(graphics.m_swapChain->GetDesc().sampleDesc.count);
    graphics.Release();
}
BENCHMARK(BM_FrameReadBack)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->ArgNames({"width", "height"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The demo's sky cube: 2048 x 2048 BC7 faces with 12 levels, from the content generator's file
// when it has been built, otherwise random mode-6 blocks of the same size.
constexpr std::uint32_t kSkySize = 2048;
constexpr std::uint32_t kSkyLevels = 12;
constexpr std::size_t kSkyFaceBytes = 5592432;
constexpr std::size_t kDdsHeaderBytes = 4 + 124 + 20; // magic, header, DX10 extension

struct SkyCube {
    std::vector<std::uint8_t> blocks; // the six faces' chains, one after the other
    std::vector<gpu::SubresourceData> data;
    bool real = false;
};

// The generated file's blocks: a DX10 DDS of BC7 whose faces follow one another, each with its chain.
bool ReadSkyFile(std::vector<std::uint8_t>& blocks) {
    std::ifstream file(std::string(DEMO_BUILD_DIR) + "/dat/skybox03.dds", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() != kDdsHeaderBytes + 6 * kSkyFaceBytes || std::memcmp(bytes.data(), "DDS ", 4) != 0 ||
        std::memcmp(bytes.data() + 84, "DX10", 4) != 0) {
        return false;
    }
    std::uint32_t format = 0;
    std::memcpy(&format, bytes.data() + 128, 4);
    if (format != 98 && format != 99) { // BC7 UNORM or SRGB
        return false;
    }
    blocks.assign(bytes.begin() + kDdsHeaderBytes, bytes.end());
    return true;
}

SkyCube MakeSkyCube() {
    SkyCube cube;
    cube.real = ReadSkyFile(cube.blocks);
    if (!cube.real) {
        cube.blocks.resize(6 * kSkyFaceBytes);
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < cube.blocks.size(); i += 16) {
            seed = seed * 1664525u + 1013904223u;
            cube.blocks[i] = 0x40; // mode 6
            for (std::size_t k = 1; k < 16; ++k) {
                cube.blocks[i + k] = static_cast<std::uint8_t>(seed >> (k % 24));
            }
        }
    }
    for (std::size_t face = 0; face < 6; ++face) {
        std::size_t offset = face * kSkyFaceBytes;
        for (std::uint32_t level = 0; level < kSkyLevels; ++level) {
            const std::uint32_t size = kSkySize >> level;
            const std::uint32_t rowBytes = std::max(1u, (size + 3) / 4) * 16;
            const std::uint32_t levelBytes = rowBytes * std::max(1u, (size + 3) / 4);
            cube.data.push_back({cube.blocks.data() + offset, rowBytes, levelBytes});
            offset += levelBytes;
        }
    }
    return cube;
}

// Creating the sky cube. On a software renderer the blocks are decoded to 8-bit RGBA here, once.
void BM_CreateBc7SkyCube(benchmark::State& state) {
    gpu::Device* device = nullptr;
    if (gpu::Failed(gpu::CreateDevice(&device, nullptr))) {
        state.SkipWithError("no device");
        return;
    }
    const SkyCube cube = MakeSkyCube();
    state.SetLabel(cube.real ? "skybox03.dds" : "random blocks");
    gpu::TextureDesc desc;
    desc.width = kSkySize;
    desc.height = kSkySize;
    desc.mipLevels = kSkyLevels;
    desc.arraySize = 6;
    desc.format = gpu::Format::BC7_UNorm;
    desc.bindFlags = gpu::kBindShaderResource;
    desc.miscFlags = gpu::kMiscTextureCube;
    for (auto _ : state) {
        gpu::Texture* texture = nullptr;
        if (gpu::Failed(device->CreateTexture(desc, cube.data.data(), &texture))) {
            state.SkipWithError("the cube was refused");
            break;
        }
        texture->Release();
    }
    device->Release();
}
BENCHMARK(BM_CreateBc7SkyCube)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding the sky cube's 72 subresources alone: our decoder (route 0, split over the cores) and
// the driver's round trip through a scratch texture (route 1). Real time: the decoder's worker
// threads do not count in the main thread's CPU time.
void BM_DecodeBc7SkyCube(benchmark::State& state) {
    const bool driver = state.range(0) == 1;
    gpu::Device* device = nullptr;
    if (gpu::Failed(gpu::CreateDevice(&device, nullptr))) {
        state.SkipWithError("no device");
        return;
    }
    const SkyCube cube = MakeSkyCube();
    state.SetLabel(cube.real ? "skybox03.dds" : "random blocks");
    const gpu::GlTextureFormat format = gpu::TextureFormatOf(gpu::Format::BC7_UNorm);
    std::vector<std::uint8_t> texels(std::size_t{kSkySize} * kSkySize * 4);
    for (auto _ : state) {
        for (std::size_t i = 0; i < cube.data.size(); ++i) {
            const std::uint32_t size = kSkySize >> (i % kSkyLevels);
            const auto* blocks = static_cast<const std::uint8_t*>(cube.data[i].data);
            const std::size_t bytes = cube.data[i].slicePitch;
            if (driver) {
                benchmark::DoNotOptimize(gpu::DecodeBlocksWithDriver(format, blocks, bytes, size, size).data());
            } else {
                gpu::DecodeBlocks(gpu::Format::BC7_UNorm, blocks, bytes, size, size, texels.data());
                benchmark::DoNotOptimize(texels.data());
            }
        }
    }
    device->Release();
}
BENCHMARK(BM_DecodeBc7SkyCube)->Arg(0)->Arg(1)->ArgName("driver")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace

BENCHMARK_MAIN();

// The graphics layer's costs on the headless context: compiling the demo's three embedded shader
// pairs, the CPU time and heap allocations of a frame of the demo's size, and creating and decoding
// the demo's BC7 sky cube.
#include "gpu/bc_decode.h"
#include "gpu/gl_driver_decode.h"
#include "gpu/shader_compiler.h"
#include "render/fade_overlay.h"
#include "render/graphics_device.h"
#include "sample_shaders.h"
#include "allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct ShaderText {
    const char* text;
    const char* entry;
    const char* profile;
};

const ShaderText kEmbeddedPairs[] = {
    {kFadeVertexShaderText, "main", "vs_4_0"},     {kFadePixelShaderText, "main", "ps_4_0"},
    {kLitVertexShader, "LightVertexShader", "vs_5_0"}, {kLitPixelShader, "LightPixelShader", "ps_5_0"},
    {kSkyVertexShader, "main", "vs_5_0"},          {kSkyPixelShader, "main", "ps_5_0"},
};

// CPU time of the calling thread: on a shared machine, wall time also counts other processes.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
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
        const auto compiled = std::chrono::steady_clock::now();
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
        const auto done = std::chrono::steady_clock::now();
        const double cpuDone = ThreadCpuMilliseconds();
        state.counters["hlsl_to_code_ms"] = std::chrono::duration<double, std::milli>(compiled - start).count();
        state.counters["driver_ms"] = std::chrono::duration<double, std::milli>(done - created).count();
        state.counters["hlsl_to_code_cpu_ms"] = cpuCompiled - cpuStart;
        state.counters["driver_cpu_ms"] = cpuDone - cpuCreated;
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

// A frame shaped like the demo's: the sky, nine lit models (planet, moon, six ships and the sun
// model's worth of state changes), the fade overlay. Each model draw binds everything it uses and
// writes its three constant buffers by write-discard maps, as the light shader does.
class DemoFrame {
public:
    bool Create() {
        if (!m_graphics.Initialise(64, 64, nullptr, 1000.0f, 0.3f, nullptr) || !m_overlay.Create(m_graphics.m_device)) {
            return false;
        }
        gpu::Device* device = m_graphics.m_device;
        const gpu::InputElementDesc lit[] = {
            {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
            {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
            {"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
        };
        const gpu::InputElementDesc sky{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                        gpu::InputClassification::PerVertex, 0};
        std::vector<gpu::Blob*> code = CompileAll();
        for (gpu::Blob* blob : code) {
            if (blob == nullptr) {
                return false;
            }
        }
        bool ok = gpu::Succeeded(device->CreateVertexShader(code[2]->GetBufferPointer(), code[2]->GetBufferSize(), &m_litVs)) &&
                  gpu::Succeeded(device->CreatePixelShader(code[3]->GetBufferPointer(), code[3]->GetBufferSize(), &m_litPs)) &&
                  gpu::Succeeded(device->CreateInputLayout(lit, 3, code[2]->GetBufferPointer(), code[2]->GetBufferSize(), &m_litLayout)) &&
                  gpu::Succeeded(device->CreateVertexShader(code[4]->GetBufferPointer(), code[4]->GetBufferSize(), &m_skyVs)) &&
                  gpu::Succeeded(device->CreatePixelShader(code[5]->GetBufferPointer(), code[5]->GetBufferSize(), &m_skyPs)) &&
                  gpu::Succeeded(device->CreateInputLayout(&sky, 1, code[4]->GetBufferPointer(), code[4]->GetBufferSize(), &m_skyLayout));
        for (gpu::Blob* blob : code) {
            blob->Release();
        }
        // A small mesh: the cost measured is the layer's and the driver's per draw, not shading.
        std::vector<float> vertices(24 * 8, 0.1f);
        std::vector<std::uint32_t> indices(36);
        for (std::uint32_t i = 0; i < 36; ++i) {
            indices[i] = i % 24;
        }
        ok = ok && MakeBuffer(vertices.data(), 24 * 32, gpu::kBindVertexBuffer, &m_vertices) &&
             MakeBuffer(indices.data(), 36 * 4, gpu::kBindIndexBuffer, &m_indices) &&
             MakeBuffer(vertices.data(), 36 * 12, gpu::kBindVertexBuffer, &m_skyVertices);
        for (gpu::Buffer** buffer : {&m_matrixBuffer, &m_cameraBuffer, &m_lightBuffer, &m_skyMatrices}) {
            gpu::BufferDesc desc;
            desc.byteWidth = buffer == &m_matrixBuffer ? 192u : buffer == &m_skyMatrices ? 128u : buffer == &m_lightBuffer ? 64u : 16u;
            desc.usage = gpu::Usage::Dynamic;
            desc.bindFlags = gpu::kBindConstantBuffer;
            desc.cpuAccessFlags = gpu::kCpuAccessWrite;
            ok = ok && gpu::Succeeded(device->CreateBuffer(desc, nullptr, buffer));
        }
        const std::uint32_t texel = 0xFF8080FFu;
        gpu::TextureDesc textureDesc;
        textureDesc.width = 1;
        textureDesc.height = 1;
        textureDesc.format = gpu::Format::R8G8B8A8_UNorm;
        textureDesc.bindFlags = gpu::kBindShaderResource;
        const gpu::SubresourceData data{&texel, 4, 4};
        gpu::Texture* texture = nullptr;
        ok = ok && gpu::Succeeded(device->CreateTexture(textureDesc, &data, &texture)) &&
             gpu::Succeeded(device->CreateShaderResourceView(texture, nullptr, &m_texture));
        gpu::SafeRelease(texture);
        gpu::SamplerDesc samplerDesc;
        samplerDesc.filter = gpu::Filter::MinMagMipLinear;
        samplerDesc.maxLod = 1000.0f;
        gpu::DepthStencilDesc skyDepth;
        skyDepth.depthEnable = true;
        skyDepth.depthFunc = gpu::Comparison::LessEqual;
        gpu::RasterizerDesc skyRaster;
        skyRaster.cullMode = gpu::CullMode::None;
        skyRaster.depthClipEnable = false;
        ok = ok && gpu::Succeeded(device->CreateSamplerState(samplerDesc, &m_sampler)) &&
             gpu::Succeeded(device->CreateDepthStencilState(skyDepth, &m_skyDepth)) &&
             gpu::Succeeded(device->CreateRasterizerState(skyRaster, &m_skyRaster));
        m_overlay.m_alpha = 0.3f;
        return ok;
    }

    ~DemoFrame() {
        gpu::Object* objects[] = {m_litVs, m_litPs, m_litLayout, m_skyVs, m_skyPs, m_skyLayout, m_vertices, m_indices,
                                  m_skyVertices, m_matrixBuffer, m_cameraBuffer, m_lightBuffer, m_skyMatrices,
                                  m_texture, m_sampler, m_skyDepth, m_skyRaster};
        for (gpu::Object* object : objects) {
            if (object != nullptr) {
                object->Release();
            }
        }
        m_overlay.Release();
        m_graphics.Release();
    }

    static constexpr int kDrawsPerFrame = 11;

    // Everything but the present. `draw` false binds the same state without drawing.
    void Record(bool draw) {
        gpu::DeviceContext* context = m_graphics.m_context;
        m_graphics.BeginScene();
        context->OMSetDepthStencilState(nullptr, 0);
        float matrices[48];
        for (int i = 0; i < 48; ++i) {
            matrices[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        }
        Write(m_skyMatrices, matrices, 128);
        const std::uint32_t skyStride = 12;
        const std::uint32_t stride = 32;
        const std::uint32_t zero = 0;
        context->IASetVertexBuffers(0, 1, &m_skyVertices, &skyStride, &zero);
        context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
        context->IASetInputLayout(m_skyLayout);
        context->VSSetShader(m_skyVs);
        context->PSSetShader(m_skyPs);
        context->VSSetConstantBuffers(0, 1, &m_skyMatrices);
        context->PSSetShaderResources(0, 1, &m_texture);
        context->PSSetSamplers(0, 1, &m_sampler);
        context->OMSetDepthStencilState(m_skyDepth, 0);
        context->RSSetState(m_skyRaster);
        if (draw) {
            context->Draw(36, 0);
        }
        context->OMSetDepthStencilState(nullptr, 0);
        for (int model = 0; model < kDrawsPerFrame - 2; ++model) {
            context->IASetVertexBuffers(0, 1, &m_vertices, &stride, &zero);
            context->IASetIndexBuffer(m_indices, gpu::Format::R32_UInt, 0);
            context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
            matrices[0] = static_cast<float>(model);
            Write(m_matrixBuffer, matrices, 192);
            context->VSSetConstantBuffers(0, 1, &m_matrixBuffer);
            Write(m_cameraBuffer, matrices, 16);
            context->VSSetConstantBuffers(1, 1, &m_cameraBuffer);
            context->PSSetShaderResources(0, 1, &m_texture);
            Write(m_lightBuffer, matrices, 64);
            context->PSSetConstantBuffers(0, 1, &m_lightBuffer);
            context->IASetInputLayout(m_litLayout);
            context->VSSetShader(m_litVs);
            context->PSSetShader(m_litPs);
            context->PSSetSamplers(0, 1, &m_sampler);
            if (draw) {
                context->DrawIndexed(36, 0, 0);
            }
        }
        if (draw) {
            m_overlay.Draw(context);
        }
    }

    void Present() { m_graphics.EndScene(); }

private:
    bool MakeBuffer(const void* data, std::uint32_t bytes, std::uint32_t bind, gpu::Buffer** buffer) {
        gpu::BufferDesc desc;
        desc.byteWidth = bytes;
        desc.bindFlags = bind;
        const gpu::SubresourceData initial{data, 0, 0};
        return gpu::Succeeded(m_graphics.m_device->CreateBuffer(desc, &initial, buffer));
    }

    void Write(gpu::Buffer* buffer, const void* data, std::uint32_t bytes) {
        gpu::MappedSubresource mapped;
        if (gpu::Succeeded(m_graphics.m_context->Map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
            std::memcpy(mapped.data, data, bytes);
            m_graphics.m_context->Unmap(buffer, 0);
        }
    }

    GraphicsDevice m_graphics;
    FadeOverlay m_overlay;
    gpu::VertexShader* m_litVs = nullptr;
    gpu::PixelShader* m_litPs = nullptr;
    gpu::InputLayout* m_litLayout = nullptr;
    gpu::VertexShader* m_skyVs = nullptr;
    gpu::PixelShader* m_skyPs = nullptr;
    gpu::InputLayout* m_skyLayout = nullptr;
    gpu::Buffer* m_vertices = nullptr;
    gpu::Buffer* m_indices = nullptr;
    gpu::Buffer* m_skyVertices = nullptr;
    gpu::Buffer* m_matrixBuffer = nullptr;
    gpu::Buffer* m_cameraBuffer = nullptr;
    gpu::Buffer* m_lightBuffer = nullptr;
    gpu::Buffer* m_skyMatrices = nullptr;
    gpu::ShaderResourceView* m_texture = nullptr;
    gpu::SamplerState* m_sampler = nullptr;
    gpu::DepthStencilState* m_skyDepth = nullptr;
    gpu::RasterizerState* m_skyRaster = nullptr;
};

// CPU time of the frame's context calls (binding, constant-buffer writes, draws), per frame and
// per draw; the present is outside the timing. Also the heap allocations per frame, present
// included, once the resources exist.
void BM_DemoFrame(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    DemoFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("the frame's resources could not be created");
        return;
    }
    // Warm up: links the programs and lets the driver settle its caches.
    for (int i = 0; i < 5; ++i) {
        frame.Record(draw);
        frame.Present();
    }
    const long allocationsBefore = AllocationCount();
    double recordSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame.Record(draw);
        recordSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        frame.Present();
        state.ResumeTiming();
    }
    const long allocations = AllocationCount() - allocationsBefore;
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["us_per_draw"] =
        recordSeconds * 1e6 / (static_cast<double>(state.iterations()) * DemoFrame::kDrawsPerFrame);
}
BENCHMARK(BM_DemoFrame)->Arg(1)->ArgName("draw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFrame)->Arg(0)->ArgName("draw")->Unit(benchmark::kMicrosecond);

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

/*
 * Turns a list of files into a zip in memory, mounts it, and draws a quad over the whole target so
 * that a test can check loaded textures by the pixels they produce. A test calls MountFiles before
 * loading anything from the archive, then UseModelPipeline, and binds its texture at t0 before
 * DrawFullScreenQuad. The input layout, the vertex shader and the quad all rely on the field order
 * of ModelVertex and have to change together. The archive bytes stay in m_archive, which also
 * tells TearDown whether there is something to unmount.
 */
#include "asset_gpu_fixture.h"

#include "archive/archive.h"
#include "assets/model_text.h"

#include <physfs.h>
#include <set>

namespace asset_test {

namespace {

// Positions are taken as clip space with w = 1, so the quad's corners at -1 and 1 land on the
// edges of the target without any matrix.
const char* const kModelVertexShader = R"(
struct VSInput { float3 position : POSITION; float2 uv : TEXCOORD0; float3 normal : NORMAL; };
struct VSOutput { float4 position : SV_POSITION; float2 uv : TEXCOORD0; float3 normal : NORMAL; };
VSOutput main(VSInput input) {
    VSOutput output;
    output.position = float4(input.position, 1.0);
    output.uv = input.uv;
    output.normal = input.normal;
    return output;
}
)";

} // namespace

// With the quad's normal of (0, 0, 1) blue comes out as 1, which shows that the normal reached the
// shader at the right offset.
const char* const kSampleTexturePixelShader = R"(
Texture2D image : register(t0);
SamplerState pointSampler : register(s0);
struct PSInput { float4 position : SV_POSITION; float2 uv : TEXCOORD0; float3 normal : NORMAL; };
float4 main(PSInput input) : SV_Target {
    float4 texel = image.Sample(pointSampler, input.uv);
    return float4(texel.rg, input.normal.z, 1.0);
}
)";

// Sampling clamps the level to the last one the texture view has, so a texture with fewer than 11
// levels yields its smallest.
const char* const kSmallestLevelPixelShader = R"(
Texture2D image : register(t0);
SamplerState pointSampler : register(s0);
struct PSInput { float4 position : SV_POSITION; float2 uv : TEXCOORD0; float3 normal : NORMAL; };
float4 main(PSInput input) : SV_Target { return float4(image.SampleLevel(pointSampler, input.uv, 10.0).rgb, 1.0); }
)";

void AssetGpuTest::SetUp() {
    HeadlessTest::SetUp();
}

void AssetGpuTest::TearDown() {
    // A test that never called MountFiles leaves m_archive empty and has nothing to unmount.
    if (!m_archive.empty()) {
        UnmountArchive();
    }
    HeadlessTest::TearDown();
}

void AssetGpuTest::MountFiles(const std::vector<pack::ZipEntry>& files) {
    std::vector<pack::ZipEntry> entries;
    std::set<std::string> folders;
    for (const pack::ZipEntry& file : files) {
        // Each slash ends one parent folder: "dat/env/sky.dds" yields "dat/" and then "dat/env/".
        // The set keeps a folder shared by several files from being added twice, and every folder
        // precedes the files inside it.
        for (std::size_t slash = file.name.find('/'); slash != std::string::npos;
             slash = file.name.find('/', slash + 1)) {
            const std::string folder = file.name.substr(0, slash + 1);
            if (folders.insert(folder).second) {
                entries.push_back({folder, ""});
            }
        }
        entries.push_back(file);
    }
    std::string error;
    ASSERT_TRUE(pack::BuildZip(entries, m_archive, error)) << error;
    // The span points into m_archive, a member, so the bytes outlive this call.
    ASSERT_TRUE(MountArchiveBytes(std::as_bytes(std::span(m_archive.data(), m_archive.size()))));
}

void AssetGpuTest::UseModelPipeline(const std::string& pixelShader) {
    gpu::Blob* vs = Compile(kModelVertexShader, "main", "vs_5_0");
    gpu::Blob* ps = Compile(pixelShader, "main", "ps_5_0");
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    // The offsets follow the packed vertex: 12 bytes of position, 8 of texture coordinates, then
    // the normal at 20.
    const gpu::InputElementDesc elements[] = {
        {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
        {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, 12, gpu::InputClassification::PerVertex, 0},
        {"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, 20, gpu::InputClassification::PerVertex, 0},
    };
    gpu::InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 3, vs->GetBufferPointer(), vs->GetBufferSize(), &layout),
              gpu::kOk);
    m_owned.push_back(layout);
    m_context->IASetInputLayout(layout);
    m_context->VSSetShader(MakeVertexShader(vs));
    m_context->PSSetShader(MakePixelShader(ps));
    gpu::SamplerState* sampler = MakePointSampler();
    m_context->PSSetSamplers(0, 1, &sampler);
    gpu::RasterizerDesc rasterizer;
    // Without culling, the winding of the quad's triangles does not matter.
    rasterizer.cullMode = gpu::CullMode::None;
    gpu::RasterizerState* state = nullptr;
    ASSERT_EQ(m_device->CreateRasterizerState(rasterizer, &state), gpu::kOk);
    m_owned.push_back(state);
    m_context->RSSetState(state);
}

gpu::SamplerState* AssetGpuTest::MakePointSampler(float minLod, float maxLod) {
    gpu::SamplerDesc desc;
    desc.filter = gpu::Filter::MinMagMipPoint;
    desc.addressU = desc.addressV = desc.addressW = gpu::AddressMode::Clamp;
    desc.comparisonFunc = gpu::Comparison::Never;
    desc.minLod = minLod;
    desc.maxLod = maxLod;
    gpu::SamplerState* sampler = nullptr;
    // ASSERT needs a void function, so a failure is only recorded here and the caller receives the
    // pointer as it is, possibly null.
    EXPECT_EQ(m_device->CreateSamplerState(desc, &sampler), gpu::kOk);
    if (sampler != nullptr) {
        m_owned.push_back(sampler);
    }
    return sampler;
}

void AssetGpuTest::DrawFullScreenQuad() {
    // Each row is position, texture coordinates, normal. Clip-space y points up while v runs down,
    // so y = 1 goes with v = 0.
    const ModelVertex quad[] = {
        {-1, 1, 0, 0, 0, 0, 0, 1}, {1, 1, 0, 1, 0, 0, 0, 1},  {-1, -1, 0, 0, 1, 0, 0, 1},
        {1, 1, 0, 1, 0, 0, 0, 1},  {1, -1, 0, 1, 1, 0, 0, 1}, {-1, -1, 0, 0, 1, 0, 0, 1},
    };
    gpu::Buffer* buffer = MakeVertexBuffer(quad, sizeof quad);
    const std::uint32_t stride = sizeof(ModelVertex);
    const std::uint32_t offset = 0;
    m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    m_context->Draw(6, 0);
}

} // namespace asset_test

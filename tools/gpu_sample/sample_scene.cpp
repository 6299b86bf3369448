#include "sample_scene.h"

#include "sample_shaders.h"

#include "gpu/shader_compiler.h"
#include "platform/console.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct CubeVertex {
    float position[3];
    float uv[2];
    float normal[3];
};

gpu::Blob* CompileOrReport(const char* text, const char* name, const char* entry, const char* profile) {
    gpu::Blob* code = nullptr;
    gpu::Blob* errors = nullptr;
    if (gpu::Failed(gpu::CompileShader(text, name, entry, profile, &code, &errors))) {
        if (errors != nullptr) {
            platform::DebugOutput(std::string(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize()));
            errors->Release();
        }
        return nullptr;
    }
    return code;
}

template <typename Shader>
bool MakeShader(gpu::Device* device, const char* text, const char* name, const char* entry, const char* profile,
                Shader** shader, const gpu::InputElementDesc* elements, std::uint32_t count, gpu::InputLayout** layout) {
    gpu::Blob* code = CompileOrReport(text, name, entry, profile);
    if (code == nullptr) {
        return false;
    }
    gpu::Result result;
    if constexpr (std::is_same_v<Shader, gpu::VertexShader>) {
        result = device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), shader);
        if (gpu::Succeeded(result)) {
            result = device->CreateInputLayout(elements, count, code->GetBufferPointer(), code->GetBufferSize(), layout);
        }
    } else {
        result = device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), shader);
    }
    code->Release();
    return gpu::Succeeded(result);
}

float Cross(int axis, const float a[3], const float b[3]) {
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    return a[i] * b[j] - a[j] * b[i];
}

// A small hash for the star field.
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

Float4x4 Transposed(const Float4x4& m) { return Transpose(m); }

} // namespace

SampleScene::~SampleScene() {
    gpu::Object* objects[] = {m_litVertexShader, m_litPixelShader, m_litLayout,     m_skyVertexShader, m_skyPixelShader,
                              m_skyLayout,       m_cubeVertices,   m_cubeIndices,   m_skyVertices,     m_matrixBuffer,
                              m_cameraBuffer,    m_lightBuffer,    m_skyMatrixBuffer, m_cubeTexture,   m_skyTexture,
                              m_wrapSampler,     m_skySampler,     m_skyDepth,      m_skyRasterizer,   m_cubeRasterizer};
    for (gpu::Object* object : objects) {
        if (object != nullptr) {
            object->Release();
        }
    }
}

bool SampleScene::Create(gpu::Device* device, gpu::DeviceContext* context) {
    m_device = device;
    m_context = context;
    return CreateShaders() && CreateGeometry() && CreateTextures() && CreateStates();
}

bool SampleScene::CreateShaders() {
    const gpu::InputElementDesc lit[] = {
        {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
        {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
        {"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
    };
    const gpu::InputElementDesc sky{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0,
                                    gpu::InputClassification::PerVertex, 0};
    return MakeShader(m_device, kLitVertexShader, "LightVS", "LightVertexShader", "vs_5_0", &m_litVertexShader, lit, 3,
                      &m_litLayout) &&
           MakeShader(m_device, kLitPixelShader, "LightPS", "LightPixelShader", "ps_5_0", &m_litPixelShader,
                      static_cast<const gpu::InputElementDesc*>(nullptr), 0, static_cast<gpu::InputLayout**>(nullptr)) &&
           MakeShader(m_device, kSkyVertexShader, "SkyboxVS", "main", "vs_5_0", &m_skyVertexShader, &sky, 1,
                      &m_skyLayout) &&
           MakeShader(m_device, kSkyPixelShader, "SkyboxPS", "main", "ps_5_0", &m_skyPixelShader,
                      static_cast<const gpu::InputElementDesc*>(nullptr), 0, static_cast<gpu::InputLayout**>(nullptr));
}

bool SampleScene::CreateGeometry() {
    // Each face seen from outside is wound clockwise: right = normal x up, as a left-handed
    // camera looking at the face sees it.
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<CubeVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const auto& n : normals) {
        const float up[3] = {0.0f, n[1] == 0.0f ? 1.0f : 0.0f, n[1] == 0.0f ? 0.0f : 1.0f};
        const float right[3] = {Cross(0, n, up), Cross(1, n, up), Cross(2, n, up)};
        const auto first = static_cast<std::uint32_t>(vertices.size());
        for (const auto& [s, t] : {std::pair{-1.0f, -1.0f}, std::pair{-1.0f, 1.0f}, std::pair{1.0f, -1.0f},
                                   std::pair{1.0f, 1.0f}}) {
            CubeVertex v{};
            for (int i = 0; i < 3; ++i) {
                v.position[i] = n[i] + s * right[i] + t * up[i];
                v.normal[i] = n[i];
            }
            v.uv[0] = (s + 1.0f) * 0.5f;
            v.uv[1] = (1.0f - t) * 0.5f;
            vertices.push_back(v);
        }
        for (const std::uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) {
            indices.push_back(first + i);
        }
    }
    // The sky: the same cube's positions as a plain triangle list (both faces drawn).
    std::vector<float> sky;
    for (const std::uint32_t index : indices) {
        sky.insert(sky.end(), vertices[index].position, vertices[index].position + 3);
    }
    auto makeBuffer = [this](const void* data, std::size_t bytes, std::uint32_t bind, gpu::Buffer** buffer) {
        gpu::BufferDesc desc;
        desc.byteWidth = static_cast<std::uint32_t>(bytes);
        desc.bindFlags = bind;
        const gpu::SubresourceData initial{data, 0, 0};
        return gpu::Succeeded(m_device->CreateBuffer(desc, &initial, buffer));
    };
    auto makeConstants = [this](std::uint32_t bytes, gpu::Buffer** buffer) {
        gpu::BufferDesc desc;
        desc.byteWidth = bytes;
        desc.usage = gpu::Usage::Dynamic;
        desc.bindFlags = gpu::kBindConstantBuffer;
        desc.cpuAccessFlags = gpu::kCpuAccessWrite;
        return gpu::Succeeded(m_device->CreateBuffer(desc, nullptr, buffer));
    };
    return makeBuffer(vertices.data(), vertices.size() * sizeof(CubeVertex), gpu::kBindVertexBuffer, &m_cubeVertices) &&
           makeBuffer(indices.data(), indices.size() * 4, gpu::kBindIndexBuffer, &m_cubeIndices) &&
           makeBuffer(sky.data(), sky.size() * 4, gpu::kBindVertexBuffer, &m_skyVertices) &&
           makeConstants(192, &m_matrixBuffer) && makeConstants(16, &m_cameraBuffer) &&
           makeConstants(64, &m_lightBuffer) && makeConstants(128, &m_skyMatrixBuffer);
}

bool SampleScene::CreateTextures() {
    // The cube's texture: tiles in two warm colours with dark seams, filled by an update and
    // completed by mip generation, as 32-bit images are.
    const std::uint32_t size = 64;
    std::vector<std::uint8_t> tiles(size * size * 4);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            std::uint8_t* p = &tiles[(y * size + x) * 4];
            const bool seam = x % 16 == 0 || y % 16 == 0;
            const bool odd = ((x / 16) + (y / 16)) % 2 == 1;
            p[0] = seam ? 40 : (odd ? 230 : 200);
            p[1] = seam ? 30 : (odd ? 120 : 190);
            p[2] = seam ? 30 : (odd ? 40 : 150);
            p[3] = 255;
        }
    }
    gpu::TextureDesc desc;
    desc.width = size;
    desc.height = size;
    desc.mipLevels = 0;
    desc.format = gpu::Format::R8G8B8A8_UNorm;
    desc.bindFlags = gpu::kBindShaderResource | gpu::kBindRenderTarget;
    desc.miscFlags = gpu::kMiscGenerateMips;
    gpu::Texture* texture = nullptr;
    if (gpu::Failed(m_device->CreateTexture(desc, nullptr, &texture))) {
        return false;
    }
    m_context->UpdateSubresource(texture, 0, nullptr, tiles.data(), size * 4, 0);
    const gpu::Result viewResult = m_device->CreateShaderResourceView(texture, nullptr, &m_cubeTexture);
    texture->Release();
    if (gpu::Failed(viewResult)) {
        return false;
    }
    m_context->GenerateMips(m_cubeTexture);

    // The sky: a dark blue field with stars; each face has its own faint tint so that the
    // orientation can be told apart.
    const std::uint32_t face = 256;
    const std::uint8_t tints[6][3] = {{30, 10, 10}, {10, 30, 10}, {10, 10, 40}, {25, 25, 5}, {5, 25, 30}, {30, 5, 30}};
    std::vector<std::uint8_t> sky(6 * face * face * 4);
    std::vector<gpu::SubresourceData> data;
    for (std::uint32_t f = 0; f < 6; ++f) {
        std::uint8_t* base = &sky[f * face * face * 4];
        for (std::uint32_t y = 0; y < face; ++y) {
            for (std::uint32_t x = 0; x < face; ++x) {
                std::uint8_t* p = base + (y * face + x) * 4;
                const std::uint32_t h = Hash(f * 1000003u + y * face + x);
                const bool star = h % 97 == 0;
                const auto brightness = static_cast<std::uint8_t>(120 + h % 136);
                p[0] = star ? brightness : static_cast<std::uint8_t>(tints[f][0] + 6);
                p[1] = star ? brightness : static_cast<std::uint8_t>(tints[f][1] + 8);
                p[2] = star ? brightness : static_cast<std::uint8_t>(tints[f][2] + 20);
                p[3] = 255;
            }
        }
        data.push_back({base, face * 4, face * face * 4});
    }
    gpu::TextureDesc cube;
    cube.width = face;
    cube.height = face;
    cube.mipLevels = 1;
    cube.arraySize = 6;
    cube.format = gpu::Format::R8G8B8A8_UNorm;
    cube.bindFlags = gpu::kBindShaderResource;
    cube.miscFlags = gpu::kMiscTextureCube;
    gpu::Texture* cubeTexture = nullptr;
    if (gpu::Failed(m_device->CreateTexture(cube, data.data(), &cubeTexture))) {
        return false;
    }
    const gpu::Result skyView = m_device->CreateShaderResourceView(cubeTexture, nullptr, &m_skyTexture);
    cubeTexture->Release();
    return gpu::Succeeded(skyView);
}

bool SampleScene::CreateStates() {
    gpu::SamplerDesc wrap;
    wrap.filter = gpu::Filter::MinMagMipLinear;
    wrap.addressU = wrap.addressV = wrap.addressW = gpu::AddressMode::Wrap;
    wrap.maxAnisotropy = 1;
    wrap.comparisonFunc = gpu::Comparison::Always;
    wrap.maxLod = 3.402823466e+38f;
    gpu::SamplerDesc clamp;
    clamp.filter = gpu::Filter::MinMagMipLinear;
    clamp.addressU = clamp.addressV = clamp.addressW = gpu::AddressMode::Clamp;
    clamp.comparisonFunc = gpu::Comparison::Never;
    clamp.maxLod = 0.0f;
    gpu::DepthStencilDesc depth;
    depth.depthEnable = true;
    depth.depthWriteMask = gpu::DepthWriteMask::Zero;
    depth.depthFunc = gpu::Comparison::LessEqual;
    gpu::RasterizerDesc skyRaster;
    skyRaster.cullMode = gpu::CullMode::None;
    skyRaster.depthClipEnable = false;
    gpu::RasterizerDesc cubeRaster;
    return gpu::Succeeded(m_device->CreateSamplerState(wrap, &m_wrapSampler)) &&
           gpu::Succeeded(m_device->CreateSamplerState(clamp, &m_skySampler)) &&
           gpu::Succeeded(m_device->CreateDepthStencilState(depth, &m_skyDepth)) &&
           gpu::Succeeded(m_device->CreateRasterizerState(skyRaster, &m_skyRasterizer)) &&
           gpu::Succeeded(m_device->CreateRasterizerState(cubeRaster, &m_cubeRasterizer));
}

bool SampleScene::WriteBuffer(gpu::Buffer* buffer, const void* data, std::uint32_t bytes) {
    gpu::MappedSubresource mapped;
    if (gpu::Failed(m_context->Map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
        return false;
    }
    std::memcpy(mapped.data, data, bytes);
    m_context->Unmap(buffer, 0);
    return true;
}

bool SampleScene::Draw(const Float4x4& view, const Float4x4& projection, Float4 cameraPosition, float angle) {
    // Sky first: no depth writes, so the cube drawn next always covers it.
    const Float4x4 skyMatrices[2] = {Transposed(view), Transposed(projection)};
    if (!WriteBuffer(m_skyMatrixBuffer, skyMatrices, sizeof skyMatrices)) {
        return false;
    }
    const std::uint32_t skyStride = 12;
    const std::uint32_t zero = 0;
    m_context->IASetVertexBuffers(0, 1, &m_skyVertices, &skyStride, &zero);
    m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    m_context->IASetInputLayout(m_skyLayout);
    m_context->VSSetShader(m_skyVertexShader);
    m_context->PSSetShader(m_skyPixelShader);
    m_context->VSSetConstantBuffers(0, 1, &m_skyMatrixBuffer);
    m_context->PSSetShaderResources(0, 1, &m_skyTexture);
    m_context->PSSetSamplers(0, 1, &m_skySampler);
    m_context->OMSetDepthStencilState(m_skyDepth, 0);
    m_context->RSSetState(m_skyRasterizer);
    m_context->Draw(36, 0);
    m_context->OMSetDepthStencilState(nullptr, 0);

    // The cube: turned about y, tilted about x, half a unit across.
    const float c = std::cos(0.45f);
    const float s = std::sin(0.45f);
    const Float4x4 tilt = {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
    const Float4x4 world = Scale({0.7f, 0.7f, 0.7f, 1.0f}) * RotY(angle) * tilt;
    const Float4x4 matrices[3] = {Transposed(world), Transposed(view), Transposed(projection)};
    const Float4 camera = {cameraPosition.x, cameraPosition.y, cameraPosition.z, 0.0f};
    struct LightBuffer {
        Float4 ambient;
        Float4 diffuse;
        float direction[3];
        float specularPower;
        Float4 specular;
    };
    const LightBuffer light = {{0.3f, 0.3f, 0.3f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, -0.6f, 1.0f}, 32.0f,
                               {0.5f, 0.5f, 0.5f, 1.0f}};
    if (!WriteBuffer(m_matrixBuffer, matrices, sizeof matrices) || !WriteBuffer(m_cameraBuffer, &camera, 16) ||
        !WriteBuffer(m_lightBuffer, &light, sizeof light)) {
        return false;
    }
    const std::uint32_t stride = sizeof(CubeVertex);
    m_context->IASetVertexBuffers(0, 1, &m_cubeVertices, &stride, &zero);
    m_context->IASetIndexBuffer(m_cubeIndices, gpu::Format::R32_UInt, 0);
    m_context->IASetInputLayout(m_litLayout);
    m_context->VSSetShader(m_litVertexShader);
    m_context->PSSetShader(m_litPixelShader);
    m_context->VSSetConstantBuffers(0, 1, &m_matrixBuffer);
    m_context->VSSetConstantBuffers(1, 1, &m_cameraBuffer);
    m_context->PSSetConstantBuffers(0, 1, &m_lightBuffer);
    m_context->PSSetShaderResources(0, 1, &m_cubeTexture);
    m_context->PSSetSamplers(0, 1, &m_wrapSampler);
    m_context->RSSetState(m_cubeRasterizer);
    m_context->DrawIndexed(36, 0, 0);
    return true;
}

#include "sample_scene.h"

#include <cmath>
#include <vector>

namespace {

struct CubeVertex {
    float position[3];
    float uv[2];
    float normal[3];
};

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

} // namespace

SampleScene::~SampleScene() {
    m_lightShader.Release();
    if (m_sky != nullptr) {
        m_sky->Release();
        delete m_sky;
    }
    gpu::SafeRelease(m_cubeVertices);
    gpu::SafeRelease(m_cubeIndices);
    gpu::SafeRelease(m_cubeTexture);
}

bool SampleScene::Create(gpu::Device* device, gpu::DeviceContext* context) {
    m_device = device;
    m_context = context;
    if (!m_lightShader.Create(device)) {
        return false;
    }
    m_sky = SkyboxRenderer::Create(device, context);
    return CreateGeometry() && CreateTextures();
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
    auto makeBuffer = [this](const void* data, std::size_t bytes, std::uint32_t bind, gpu::Buffer** buffer) {
        gpu::BufferDesc desc;
        desc.byteWidth = static_cast<std::uint32_t>(bytes);
        desc.bindFlags = bind;
        const gpu::SubresourceData initial{data, 0, 0};
        return gpu::Succeeded(m_device->CreateBuffer(desc, &initial, buffer));
    };
    return makeBuffer(vertices.data(), vertices.size() * sizeof(CubeVertex), gpu::kBindVertexBuffer, &m_cubeVertices) &&
           makeBuffer(indices.data(), indices.size() * 4, gpu::kBindIndexBuffer, &m_cubeIndices);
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
    // The sky renderer owns the view from here on, as it owns the one it loads from the archive.
    gpu::SafeRelease(m_sky->m_cubeView);
    const gpu::Result skyView = m_device->CreateShaderResourceView(cubeTexture, nullptr, &m_sky->m_cubeView);
    cubeTexture->Release();
    return gpu::Succeeded(skyView);
}

bool SampleScene::Draw(const Float4x4& view, const Float4x4& projection, Float4 cameraPosition, float angle) {
    // The sky first, tested against depth but not written: the cube drawn next always covers it.
    // As in the demo, the sky's rasterizer state (nothing culled) stays bound for the cube.
    m_sky->Draw(view, projection);
    m_context->OMSetDepthStencilState(nullptr, 0);

    // The cube: turned about y, tilted about x, 0.7 units from centre to face.
    const float c = std::cos(0.45f);
    const float s = std::sin(0.45f);
    const Float4x4 tilt = {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
    Float4x4 world = Scale({0.7f, 0.7f, 0.7f, 1.0f}) * RotY(angle) * tilt;
    Float4x4 viewCopy = view;
    Float4x4 projectionCopy = projection;
    const std::uint32_t stride = sizeof(CubeVertex);
    const std::uint32_t offset = 0;
    m_context->IASetVertexBuffers(0, 1, &m_cubeVertices, &stride, &offset);
    m_context->IASetIndexBuffer(m_cubeIndices, gpu::Format::R32_UInt, 0);
    m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    if (!m_lightShader.SetParameters(m_context, world, viewCopy, projectionCopy, m_cubeTexture, {0.5f, -0.6f, 1.0f},
                                     {0.3f, 0.3f, 0.3f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                                     {cameraPosition.x, cameraPosition.y, cameraPosition.z},
                                     {0.5f, 0.5f, 0.5f, 1.0f}, 32.0f)) {
        return false;
    }
    m_lightShader.Draw(m_context, 36);
    return true;
}

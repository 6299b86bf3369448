/*
 * Builds and draws a cube of 36 unindexed vertices textured with a cube map. Create runs the
 * geometry, shader and state steps in turn on a renderer that already holds its device and
 * context, and LoadCubeMap supplies the texture separately. Draw uploads the matrices, binds the
 * renderer's objects and leaves them bound. A shader or layout that cannot be made throws, whereas
 * a failed buffer or state only leaves its member null.
 */
#include "render/skybox_renderer.h"

#include "assets/dds_texture.h"
#include "render/embedded_shader.h"

#include <cstring>
#include <memory>
#include <stdexcept>

const std::array<gpu::InputElementDesc, 1> kSkyboxInputElements = {{
    {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
}};

namespace {

// Three packed floats, 12 bytes, matching the single R32G32B32_Float element above; Draw takes its
// vertex stride from this size.
struct Position {
    float x, y, z;
};

// Twelve triangles, two per face, every coordinate +-1. Nothing is culled when the sky is drawn,
// so the winding of each triangle does not matter.
constexpr Position kCube[36] = {
    // z = -1
    {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    // x = -1
    {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1},
    // x = +1
    {1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, -1},
    // z = +1
    {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1},
    // y = +1
    {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, 1, -1},
    // y = -1
    {-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1},
};
// 36 corners of 12 bytes each make 432, so the array can be uploaded as it stands.
static_assert(sizeof(kCube) == 432);

struct MatrixBufferData {
    Float4x4 view;
    Float4x4 projection;
};
// Two matrices of 64 bytes each. There is no world matrix, as the cube is already centred on the
// camera.
static_assert(sizeof(MatrixBufferData) == 128);

// Owns a renderer until Create hands it out; a throwing step releases what was made so far.
struct RendererDiscarder {
    // Release has to come first: the defaulted destructor would drop the raw pointers without
    // releasing the GPU objects.
    void operator()(SkyboxRenderer* renderer) const {
        renderer->Release();
        delete renderer;
    }
};

} // namespace

SkyboxRenderer* SkyboxRenderer::Create(gpu::Device* device, gpu::DeviceContext* context) {
    return Create(device, context, kSkyboxVertexShaderText, kSkyboxPixelShaderText);
}

SkyboxRenderer* SkyboxRenderer::Create(gpu::Device* device, gpu::DeviceContext* context,
                                       std::string_view vertexShaderText, std::string_view pixelShaderText) {
    std::unique_ptr<SkyboxRenderer, RendererDiscarder> renderer(new SkyboxRenderer());
    // Set before the three steps, which read m_device. No reference is taken on either pointer and
    // Release leaves both alone, so the device and context must outlive the renderer.
    renderer->m_device = device;
    renderer->m_context = context;
    renderer->CreateGeometry();
    renderer->CreateShaders(vertexShaderText, pixelShaderText);
    renderer->CreateStates();
    // This is the release of unique_ptr, not the renderer's own Release: it gives up ownership
    // without running the discarder, and the caller now owns the object.
    return renderer.release();
}

void SkyboxRenderer::CreateGeometry() {
    // Returning quietly is enough here, because CreateShaders runs next and throws for a null
    // device.
    if (m_device == nullptr) {
        return;
    }
    gpu::BufferDesc vertices;
    vertices.byteWidth = sizeof kCube;
    vertices.usage = gpu::Usage::Default;
    vertices.bindFlags = gpu::kBindVertexBuffer;
    // The zeros are the row and slice pitches, which matter only for textures.
    const gpu::SubresourceData cube{kCube, 0, 0};
    m_device->CreateBuffer(vertices, &cube, &m_vertexBuffer);

    gpu::BufferDesc matrices;
    matrices.byteWidth = sizeof(MatrixBufferData);
    matrices.usage = gpu::Usage::Dynamic;
    matrices.bindFlags = gpu::kBindConstantBuffer;
    // CPU write access lets Draw map this buffer and replace both matrices on each call.
    matrices.cpuAccessFlags = gpu::kCpuAccessWrite;
    m_device->CreateBuffer(matrices, nullptr, &m_matrixBuffer);
}

void SkyboxRenderer::CreateShaders(std::string_view vertexShaderText, std::string_view pixelShaderText) {
    const BlobPtr vertexCode =
        CompileEmbeddedShader(vertexShaderText, "SkyboxVS", "main", "vs_5_0", "Failed to compile vertex shader");
    // Tested after the compile, so that a faulty text is reported even without a device.
    if (m_device == nullptr ||
        gpu::Failed(m_device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                                 &m_vertexShader))) {
        throw std::runtime_error("Failed to create vertex shader");
    }
    if (gpu::Failed(m_device->CreateInputLayout(kSkyboxInputElements.data(), 1,
                                                vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                                &m_inputLayout))) {
        throw std::runtime_error("Failed to create input layout");
    }

    const BlobPtr pixelCode =
        CompileEmbeddedShader(pixelShaderText, "SkyboxPS", "main", "ps_5_0", "Failed to compile pixel shader");
    if (gpu::Failed(m_device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(),
                                                &m_pixelShader))) {
        throw std::runtime_error("Failed to create pixel shader");
    }
}

void SkyboxRenderer::CreateStates() {
    if (m_device == nullptr) {
        return;
    }
    // Only the largest level is ever sampled: the star field's points would fade in the smaller
    // ones.
    gpu::SamplerDesc sampler;
    sampler.filter = gpu::Filter::MinMagMipLinear;
    sampler.addressU = gpu::AddressMode::Clamp;
    sampler.addressV = gpu::AddressMode::Clamp;
    sampler.addressW = gpu::AddressMode::Clamp;
    sampler.mipLodBias = 0.0f;
    sampler.maxAnisotropy = 0;
    sampler.comparisonFunc = gpu::Comparison::Never;
    // Equal limits of 0 pin sampling to level 0; the linear filter then blends only between texels
    // of that level.
    sampler.minLod = 0.0f;
    sampler.maxLod = 0.0f;
    m_device->CreateSamplerState(sampler, &m_sampler);

    // Tested but not written: the sky lies behind everything drawn after it.
    gpu::DepthStencilDesc depth;
    depth.depthEnable = true;
    depth.depthWriteMask = gpu::DepthWriteMask::Zero;
    // With depth clipping off, points beyond the far plane are clamped to the viewport's largest
    // depth. Where that equals the 1 that GraphicsDevice::BeginScene clears to, LessEqual lets the
    // sky through and Less would reject it.
    depth.depthFunc = gpu::Comparison::LessEqual;
    depth.stencilEnable = false;
    m_device->CreateDepthStencilState(depth, &m_depthState);

    // The eye sits inside the cube, whose corners may fall outside the near and far planes:
    // nothing is culled and depth is clamped instead of clipped.
    gpu::RasterizerDesc rasterizer;
    rasterizer.fillMode = gpu::FillMode::Solid;
    rasterizer.cullMode = gpu::CullMode::None;
    rasterizer.frontCounterClockwise = false;
    rasterizer.depthBias = 0;
    rasterizer.depthBiasClamp = 0.0f;
    rasterizer.slopeScaledDepthBias = 0.0f;
    rasterizer.depthClipEnable = false;
    rasterizer.scissorEnable = false;
    rasterizer.multisampleEnable = false;
    rasterizer.antialiasedLineEnable = false;
    m_device->CreateRasterizerState(rasterizer, &m_rasterizerState);
}

void SkyboxRenderer::LoadCubeMap(const char16_t* path) {
    // The loader is handed the address of m_cubeView to fill, so the old view is released first;
    // otherwise its reference would be lost. A null path therefore just removes the current cube
    // map.
    gpu::SafeRelease(m_cubeView);
    if (path == nullptr) {
        return;
    }
    LoadDdsTexture(m_device, path, &m_cubeView);
}

void SkyboxRenderer::LoadCubeMap(DdsFileAhead& file) {
    gpu::SafeRelease(m_cubeView);
    LoadDdsTexture(m_device, file, &m_cubeView);
}

void SkyboxRenderer::Draw(const Float4x4& view, const Float4x4& projection) {
    if (m_context == nullptr) {
        return;
    }
    // A sky drawn with stale or undefined matrices would flash across the frame: without fresh
    // matrices this frame has no sky.
    gpu::MappedSubresource mapped;
    if (gpu::Failed(m_context->Map(m_matrixBuffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
        return;
    }
    // Transposed into a local struct, so the caller's matrices stay as they are, unlike in
    // LightShader::SetParameters.
    const MatrixBufferData matrices{Transpose(view), Transpose(projection)};
    std::memcpy(mapped.data, &matrices, sizeof matrices);
    m_context->Unmap(m_matrixBuffer, 0);

    const std::uint32_t stride = sizeof(Position);
    const std::uint32_t offset = 0;
    m_context->IASetVertexBuffers(0, 1, &m_vertexBuffer, &stride, &offset);
    m_context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    m_context->IASetInputLayout(m_inputLayout);

    m_context->VSSetShader(m_vertexShader);
    m_context->PSSetShader(m_pixelShader);

    m_context->VSSetConstantBuffers(0, 1, &m_matrixBuffer);
    // Texture, sampler and constant buffer can all use slot 0, since each kind of resource has its
    // own slots.
    m_context->PSSetShaderResources(0, 1, &m_cubeView);
    m_context->PSSetSamplers(0, 1, &m_sampler);

    // Both states remain set after the draw. Code that draws next has to set its own, or it would
    // write no depth and cull nothing.
    m_context->OMSetDepthStencilState(m_depthState, 0);
    m_context->RSSetState(m_rasterizerState);

    // Six faces of two triangles with three corners each: 6 * 2 * 3 = 36, drawn without an index
    // buffer.
    m_context->Draw(36, 0);
}

// Frees the GPU objects but not the renderer itself, so the owner has to delete it afterwards, as
// RendererDiscarder does.
void SkyboxRenderer::Release() {
    gpu::SafeRelease(m_vertexBuffer);
    gpu::SafeRelease(m_matrixBuffer);
    gpu::SafeRelease(m_cubeView);
    gpu::SafeRelease(m_sampler);
    gpu::SafeRelease(m_vertexShader);
    gpu::SafeRelease(m_pixelShader);
    gpu::SafeRelease(m_inputLayout);
    gpu::SafeRelease(m_depthState);
    gpu::SafeRelease(m_rasterizerState);
}

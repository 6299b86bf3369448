/*
 * Lays a quad over the whole viewport, blended with an alpha that moves towards a target, to fade
 * the picture. Create builds the GPU objects and must succeed before Draw shows anything. Update
 * moves the alpha by one time step and clears the active flag on arrival; Draw copies the current
 * alpha into the constant buffer and draws. Draw does not look at the active flag, so whether a
 * finished fade is still drawn is up to the caller.
 */
#include "render/fade_overlay.h"

#include "gpu/shader_compiler.h"

#include <cstring>
#include <string_view>

// Must match QuadVertex: the texture coordinates start at byte 12, after three 4-byte floats of
// position.
const std::array<gpu::InputElementDesc, 2> kFadeInputElements = {{
    {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
    {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, 12, gpu::InputClassification::PerVertex, 0},
}};

namespace {

struct QuadVertex {
    float x, y, z;
    float u, v;
};

// Clip-space corners in triangle-strip order, so the quad covers the viewport whatever the
// scene's matrices.
constexpr QuadVertex kQuad[4] = {
    {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f},
    {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
};
// Four vertices of five 4-byte floats: 4 x 20 = 80. A new member or padding would break the
// offsets above, and stops the build here.
static_assert(sizeof(kQuad) == 80);

} // namespace

// Each object is released just before it is made anew, so Create can be called again. A failure
// returns at once and leaves the objects made so far to Release.
bool FadeOverlay::Create(gpu::Device* device) {
    if (device == nullptr) {
        return false;
    }
    gpu::BufferDesc vertices;
    vertices.byteWidth = sizeof(kQuad);
    vertices.usage = gpu::Usage::Default;
    vertices.bindFlags = gpu::kBindVertexBuffer;
    const gpu::SubresourceData quad{kQuad, 0, 0};
    gpu::SafeRelease(m_vertexBuffer);
    if (gpu::Failed(device->CreateBuffer(vertices, &quad, &m_vertexBuffer))) {
        return false;
    }

    gpu::BufferDesc constants;
    // The alpha fills only the first 4 bytes; constant buffers are sized in steps of 16.
    constants.byteWidth = 16;
    constants.usage = gpu::Usage::Dynamic;
    constants.bindFlags = gpu::kBindConstantBuffer;
    constants.cpuAccessFlags = gpu::kCpuAccessWrite;
    gpu::SafeRelease(m_constantBuffer);
    if (gpu::Failed(device->CreateBuffer(constants, nullptr, &m_constantBuffer))) {
        return false;
    }

    // Colour becomes source x alpha + target x (1 - alpha): a source of 0 with alpha 0.25 over 0.8
    // gives 0.6. The target's own alpha is simply replaced by the source's.
    gpu::BlendDesc blend;
    gpu::RenderTargetBlendDesc& target = blend.renderTarget[0];
    target.blendEnable = true;
    target.srcBlend = gpu::BlendFactor::SrcAlpha;
    target.destBlend = gpu::BlendFactor::InvSrcAlpha;
    target.blendOp = gpu::BlendOp::Add;
    target.srcBlendAlpha = gpu::BlendFactor::One;
    target.destBlendAlpha = gpu::BlendFactor::Zero;
    target.blendOpAlpha = gpu::BlendOp::Add;
    target.renderTargetWriteMask = gpu::kColorWriteAll;
    gpu::SafeRelease(m_blendState);
    if (gpu::Failed(device->CreateBlendState(blend, &m_blendState))) {
        return false;
    }

    gpu::Blob* vertexCode = gpu::CompileEmbeddedOrNull(kFadeVertexShaderText, "vs_4_0");
    if (vertexCode == nullptr) {
        return false;
    }
    gpu::SafeRelease(m_vertexShader);
    gpu::Result result =
        device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), &m_vertexShader);
    if (gpu::Succeeded(result)) {
        gpu::SafeRelease(m_inputLayout);
        result = device->CreateInputLayout(kFadeInputElements.data(), 2, vertexCode->GetBufferPointer(),
                                           vertexCode->GetBufferSize(), &m_inputLayout);
    }
    // Kept until now because the input layout is checked against the vertex shader's compiled
    // code; released whether or not the two steps succeeded.
    vertexCode->Release();
    if (gpu::Failed(result)) {
        return false;
    }

    gpu::Blob* pixelCode = gpu::CompileEmbeddedOrNull(kFadePixelShaderText, "ps_4_0");
    if (pixelCode == nullptr) {
        return false;
    }
    gpu::SafeRelease(m_pixelShader);
    result = device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), &m_pixelShader);
    pixelCode->Release();
    return gpu::Succeeded(result);
}

// Overshoot is cut off: from 0.9 towards 1.0 with speed 2 and step 0.1 the alpha reaches 1.1 and
// is set to 1.0. When it already equals the target the direction is -1, and the test below puts it
// straight back and ends the fade.
void FadeOverlay::Update(float step) {
    const float direction = m_targetAlpha > m_alpha ? 1.0f : -1.0f;
    m_alpha += direction * step * m_fadeSpeed;
    if ((direction > 0.0f && m_alpha >= m_targetAlpha) || (direction < 0.0f && m_alpha <= m_targetAlpha)) {
        m_alpha = m_targetAlpha;
        m_active = false;
    }
}

void FadeOverlay::Draw(gpu::DeviceContext* context) {
    // A partly created overlay draws nothing, rather than drawing with missing pieces.
    if (context == nullptr || m_vertexBuffer == nullptr || m_constantBuffer == nullptr || m_blendState == nullptr ||
        m_vertexShader == nullptr || m_inputLayout == nullptr || m_pixelShader == nullptr) {
        return;
    }
    gpu::MappedSubresource mapped;
    // WriteDiscard hands out fresh memory, so draws already queued keep the alpha they were given.
    // The old contents are lost, so the alpha is written on every draw.
    if (gpu::Failed(context->Map(m_constantBuffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
        return;
    }
    std::memcpy(mapped.data, &m_alpha, sizeof m_alpha);
    context->Unmap(m_constantBuffer, 0);

    const std::uint32_t stride = sizeof(QuadVertex);
    const std::uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &m_vertexBuffer, &stride, &offset);
    context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    context->IASetInputLayout(m_inputLayout);
    context->VSSetShader(m_vertexShader);
    context->PSSetShader(m_pixelShader);
    context->PSSetConstantBuffers(0, 1, &m_constantBuffer);
    const float blendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The blend factor has no effect with the SrcAlpha and InvSrcAlpha factors; the mask of all
    // ones lets every sample be written.
    context->OMSetBlendState(m_blendState, blendFactor, 0xFFFFFFFFu);
    context->Draw(4, 0);
    // Back to the default state, so that later draws are not blended by accident. The shaders,
    // layout and buffers stay bound.
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
}

void FadeOverlay::Release() {
    gpu::SafeRelease(m_vertexBuffer);
    gpu::SafeRelease(m_constantBuffer);
    gpu::SafeRelease(m_vertexShader);
    gpu::SafeRelease(m_pixelShader);
    gpu::SafeRelease(m_inputLayout);
    gpu::SafeRelease(m_blendState);
}

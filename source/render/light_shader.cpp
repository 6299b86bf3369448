/*
 * Uploads the matrices, camera position and light values for a textured, lit model and issues its
 * indexed draw. Create has to succeed first, because SetParameters maps the three dynamic buffers
 * it makes and Draw binds its layout, shaders and sampler. For each model SetParameters comes
 * before Draw: the one fills and binds the buffers and the texture, the other binds the rest and
 * draws. The structs in the unnamed namespace are copied to the GPU byte for byte, so their layout
 * and the shaders' declarations have to change together.
 */
#include "render/light_shader.h"

#include "render/embedded_shader.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>

// The layout of the model vertex: position, texture coordinate, normal, packed one after the other.
const std::array<gpu::InputElementDesc, 3> kLightInputElements = {{
    {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
    {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
    {"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
}};

namespace {

// The constant buffers as the shaders declare them.
struct MatrixBufferData {
    Float4x4 world;
    Float4x4 view;
    Float4x4 projection;
};
static_assert(sizeof(MatrixBufferData) == 192);

struct CameraBufferData {
    Float3 cameraPosition;
    // Fills the 12 bytes of the position up to 16, since the size of a constant buffer must be a
    // multiple of 16 bytes.
    float padding;
};
static_assert(sizeof(CameraBufferData) == 16);

struct LightBufferData {
    Float4 ambientColor;
    Float4 diffuseColor;
    Float3 lightDirection;
    float specularPower;
    Float4 specularColor;
};
static_assert(sizeof(LightBufferData) == 64);
// HLSL packs constants into 16-byte registers and lets no vector straddle two. The two colours
// take bytes 0 to 31 and the direction 32 to 43, so the exponent fills that register at 44 and the
// specular colour starts the next one at 48.
static_assert(offsetof(LightBufferData, specularPower) == 44 && offsetof(LightBufferData, specularColor) == 48);

// Makes a buffer without initial contents. Dynamic usage together with CPU write access is what
// allows WriteWhole to map it.
gpu::Result CreateDynamicConstantBuffer(gpu::Device* device, std::uint32_t bytes, gpu::Buffer** buffer) {
    gpu::BufferDesc desc;
    desc.byteWidth = bytes;
    desc.usage = gpu::Usage::Dynamic;
    desc.bindFlags = gpu::kBindConstantBuffer;
    desc.cpuAccessFlags = gpu::kCpuAccessWrite;
    desc.miscFlags = 0;
    desc.structureByteStride = 0;
    return device->CreateBuffer(desc, nullptr, buffer);
}

// Writes `data` over the whole of a dynamic buffer. False when the buffer cannot be mapped.
template <typename Data>
bool WriteWhole(gpu::DeviceContext* context, gpu::Buffer* buffer, const Data& data) {
    gpu::MappedSubresource mapped;
    // WriteDiscard hands out memory with undefined contents, so the whole struct must be copied
    // each time; a partial write would leave garbage in the remainder.
    if (gpu::Failed(context->Map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
        return false;
    }
    std::memcpy(mapped.data, &data, sizeof data);
    context->Unmap(buffer, 0);
    return true;
}

} // namespace

bool LightShader::Create(gpu::Device* device) {
    return Create(device, kLightVertexShaderText, kLightPixelShaderText);
}

bool LightShader::Create(gpu::Device* device, std::string_view vertexShaderText, std::string_view pixelShaderText) {
    const BlobPtr vertexCode = CompileEmbeddedShader(vertexShaderText, "LightVS", "LightVertexShader", "vs_5_0",
                                                     "Failed to compile vertex shader");
    // The device is tested only after the compile, so a faulty text is reported first, and a null
    // device ends in the same exception as a failed creation.
    if (device == nullptr ||
        gpu::Failed(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                               &m_vertexShader))) {
        throw std::runtime_error("Failed to create vertex shader");
    }

    // The layout is validated against the input signature in the vertex byte code, so that blob
    // must live until here. The count 3 has to follow the size of kLightInputElements.
    if (gpu::Failed(device->CreateInputLayout(kLightInputElements.data(), 3, vertexCode->GetBufferPointer(),
                                              vertexCode->GetBufferSize(), &m_inputLayout))) {
        return false;
    }

    const BlobPtr pixelCode = CompileEmbeddedShader(pixelShaderText, "LightPS", "LightPixelShader", "ps_5_0",
                                                    "Failed to compile pixel shader");
    if (gpu::Failed(device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(),
                                              &m_pixelShader))) {
        throw std::runtime_error("Failed to create pixel shader");
    }

    gpu::SamplerDesc sampler;
    sampler.filter = gpu::Filter::MinMagMipLinear;
    sampler.addressU = gpu::AddressMode::Wrap;
    sampler.addressV = gpu::AddressMode::Wrap;
    sampler.addressW = gpu::AddressMode::Wrap;
    sampler.mipLodBias = 0.0f;
    sampler.maxAnisotropy = 1;
    sampler.comparisonFunc = gpu::Comparison::Always;
    sampler.minLod = 0.0f;
    // No upper limit on the level, so the texture's whole mip chain can be used.
    sampler.maxLod = std::numeric_limits<float>::max();
    if (gpu::Failed(device->CreateSamplerState(sampler, &m_sampler))) {
        return false;
    }

    if (gpu::Failed(CreateDynamicConstantBuffer(device, sizeof(MatrixBufferData), &m_matrixBuffer))) {
        return false;
    }
    if (gpu::Failed(CreateDynamicConstantBuffer(device, sizeof(CameraBufferData), &m_cameraBuffer))) {
        return false;
    }
    return gpu::Succeeded(CreateDynamicConstantBuffer(device, sizeof(LightBufferData), &m_lightBuffer));
}

bool LightShader::SetParameters(gpu::DeviceContext* context, Float4x4& world, Float4x4& view, Float4x4& projection,
                                gpu::ShaderResourceView* texture, Float3 lightDirection, Float4 ambientColor,
                                Float4 diffuseColor, Float3 cameraPosition, Float4 specularColor,
                                float specularPower) {
    // The shaders multiply a row vector on the left and read constant-buffer matrices column by
    // column, so each matrix goes up as its transpose. The callers' copies are transposed in place.
    world = Transpose(world);
    // Transposing twice gives the original back: passing the same variables to a second call would
    // upload them untransposed.
    view = Transpose(view);
    projection = Transpose(projection);

    const MatrixBufferData matrices{world, view, projection};
    // A failure here or below returns at once. Buffers written earlier stay updated and bound, so
    // a draw after false would mix new values with old ones.
    if (!WriteWhole(context, m_matrixBuffer, matrices)) {
        return false;
    }
    context->VSSetConstantBuffers(0, 1, &m_matrixBuffer);

    const CameraBufferData camera{cameraPosition, 0.0f};
    if (!WriteWhole(context, m_cameraBuffer, camera)) {
        return false;
    }
    context->VSSetConstantBuffers(1, 1, &m_cameraBuffer);

    context->PSSetShaderResources(0, 1, &texture);

    // The order follows the struct, not the parameter list. Ambient and diffuse have the same
    // type, so exchanging them would still compile.
    const LightBufferData light{ambientColor, diffuseColor, lightDirection, specularPower, specularColor};
    if (!WriteWhole(context, m_lightBuffer, light)) {
        return false;
    }
    // Slot 0 again, without displacing the matrices: the vertex and pixel stages have separate
    // slots.
    context->PSSetConstantBuffers(0, 1, &m_lightBuffer);
    return true;
}

void LightShader::Draw(gpu::DeviceContext* context, std::uint32_t indexCount) {
    // Bound anew for each draw, because the context keeps whatever the previous drawing code set.
    context->IASetInputLayout(m_inputLayout);
    context->VSSetShader(m_vertexShader);
    context->PSSetShader(m_pixelShader);
    context->PSSetSamplers(0, 1, &m_sampler);
    context->DrawIndexed(indexCount, 0, 0);
}

// The destructor is defaulted and the members are raw pointers, so the GPU objects live on until
// this is called, also after a Create that returned false or threw.
void LightShader::Release() {
    gpu::SafeRelease(m_cameraBuffer);
    gpu::SafeRelease(m_lightBuffer);
    gpu::SafeRelease(m_matrixBuffer);
    gpu::SafeRelease(m_sampler);
    gpu::SafeRelease(m_inputLayout);
    gpu::SafeRelease(m_pixelShader);
    gpu::SafeRelease(m_vertexShader);
}

/*
 * Compiles the two HLSL stages of the text overlay, creates the pipeline objects around them and
 * feeds them for each draw. Create has to succeed first; SetParameters then fills the two constant
 * buffers and binds them with the font image, and Draw binds the remaining state and issues the
 * indexed call. The GPU objects are shared through the class members, which Release gives back
 * both on destruction and before Create replaces them. Compiled code belongs to Create, while an
 * error message is handed to WriteShaderErrors, which releases it.
 */
#include "HUD/font_shader.h"

#include "gpu/shader_compiler.h"
#include "platform/console.h"

#include <cfloat>
#include <cstring>
#include <fstream>

// Must match TextVertex byte for byte: the position takes 12 bytes, so the appended texture
// coordinate starts at 12 and ends at 20. The semantic names have to match the vertex shader's
// inputs.
const std::array<gpu::InputElementDesc, 2> kFontInputElements = {{
    {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
    {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, gpu::kAppendAligned, gpu::InputClassification::PerVertex, 0},
}};

namespace {

// Room for world, view and projection, in the order SetParameters packs them. Direct3D wants
// constant buffer sizes in multiples of 16 bytes, which both sizes are.
constexpr std::uint32_t kMatrixBufferSize = 3 * sizeof(Float4x4);
constexpr std::uint32_t kPixelBufferSize = sizeof(Float4);
static_assert(kMatrixBufferSize == 192 && kPixelBufferSize == 16);

// One stage from its file. A file that cannot be read gives no compiler message, so that the
// caller names the missing file instead of sending the user to the error file.
gpu::Result CompileStage(const std::string& path, const char* entryPoint, const char* profile, gpu::Blob** code,
                         gpu::Blob** message) {
    *code = nullptr;
    *message = nullptr;
    if (!std::ifstream(path).is_open()) {
        return gpu::kFail;
    }
    return gpu::CompileShaderFromFile(path, entryPoint, profile, code, message, gpu::kCompileEnableStrictness,
                                      gpu::ShaderIncludes::None);
}

// Dynamic usage with CPU write access is what allows the write-discard map in Upload; a
// default-usage buffer could not be mapped that way.
gpu::BufferDesc DynamicConstantBuffer(std::uint32_t byteWidth) {
    gpu::BufferDesc desc;
    desc.byteWidth = byteWidth;
    desc.usage = gpu::Usage::Dynamic;
    desc.bindFlags = gpu::kBindConstantBuffer;
    desc.cpuAccessFlags = gpu::kCpuAccessWrite;
    desc.miscFlags = 0;
    desc.structureByteStride = 0;
    return desc;
}

gpu::SamplerDesc GlyphSampler() {
    gpu::SamplerDesc desc;
    desc.filter = gpu::Filter::MinMagMipLinear;
    desc.addressU = gpu::AddressMode::Wrap;
    desc.addressV = gpu::AddressMode::Wrap;
    desc.addressW = gpu::AddressMode::Wrap;
    desc.mipLodBias = 0.0f;
    desc.maxAnisotropy = 1;
    desc.comparisonFunc = gpu::Comparison::Always;
    desc.minLod = 0.0f;
    // No upper limit on the mip level. The comparison function and anisotropy above play no part
    // with this plain linear filter.
    desc.maxLod = FLT_MAX;
    return desc;
}

// Copies `size` bytes into `buffer` through a write-discard map. False when the map fails.
bool Upload(gpu::DeviceContext* context, gpu::Buffer* buffer, const void* data, std::size_t size) {
    gpu::MappedSubresource mapped;
    // Discarding drops the buffer's whole previous content, so callers must supply all of it each
    // time, as SetParameters does with 192 and 16 bytes. Draws already queued keep the old values.
    if (gpu::Failed(context->Map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
        return false;
    }
    std::memcpy(mapped.data, data, size);
    context->Unmap(buffer, 0);
    return true;
}

} // namespace

FontShader::~FontShader() {
    Release();
}

bool FontShader::Create(gpu::Device* device, platform::WindowHandle window, const std::string& vertexShaderFile,
                        const std::string& pixelShaderFile) {
    if (device == nullptr) {
        return false;
    }
    gpu::Blob* vertexCode = nullptr;
    gpu::Blob* pixelCode = nullptr;
    gpu::Blob* message = nullptr;
    // Follows the stage being compiled, so that the report below names the right file.
    const std::string* failedFile = &vertexShaderFile;
    gpu::Result result = CompileStage(vertexShaderFile, "FontVertexShader", "vs_5_0", &vertexCode, &message);
    if (gpu::Succeeded(result)) {
        failedFile = &pixelShaderFile;
        result = CompileStage(pixelShaderFile, "FontPixelShader", "ps_5_0", &pixelCode, &message);
    }
    if (gpu::Failed(result)) {
        if (message != nullptr) {
            WriteShaderErrors(message, window, *failedFile);
        } else {
            platform::ShowMessage(window, *failedFile, "Missing Shader File");
        }
        // When only the pixel stage failed, the vertex code is still held here. The message is not
        // released here because WriteShaderErrors has done so.
        gpu::SafeRelease(vertexCode);
        gpu::SafeRelease(pixelCode);
        return false;
    }

    // Old objects go only once both stages have compiled, so a typing error in an edited shader
    // file leaves a working FontShader as it was.
    Release();
    result = device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), &m_vertexShader);
    if (gpu::Succeeded(result)) {
        result = device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), &m_pixelShader);
    }
    if (gpu::Succeeded(result)) {
        // The layout is checked against the vertex shader's input signature, so the vertex code
        // must stay alive up to this call.
        result = device->CreateInputLayout(kFontInputElements.data(), 2, vertexCode->GetBufferPointer(),
                                           vertexCode->GetBufferSize(), &m_inputLayout);
    }
    vertexCode->Release();
    pixelCode->Release();
    if (gpu::Failed(result)) {
        return false;
    }

    // A failed buffer skips the sampler, and whatever already exists stays in the members for
    // Release.
    if (gpu::Failed(device->CreateBuffer(DynamicConstantBuffer(kMatrixBufferSize), nullptr, &m_matrixBuffer)) ||
        gpu::Failed(device->CreateSamplerState(GlyphSampler(), &m_sampler))) {
        return false;
    }
    return gpu::Succeeded(device->CreateBuffer(DynamicConstantBuffer(kPixelBufferSize), nullptr, &m_pixelBuffer));
}

bool FontShader::SetParameters(gpu::DeviceContext* context, Float4x4& world, Float4x4& view, Float4x4& projection,
                               gpu::ShaderResourceView* texture, Float4 pixelColor) {
    // HLSL reads matrices column by column by default, hence the transposing. It changes the
    // caller's variables, so passing the same ones again would turn them back.
    world = Transpose(world);
    view = Transpose(view);
    projection = Transpose(projection);
    const Float4x4 matrices[3] = {world, view, projection};
    if (!Upload(context, m_matrixBuffer, matrices, sizeof matrices)) {
        return false;
    }
    context->VSSetConstantBuffers(0, 1, &m_matrixBuffer);
    context->PSSetShaderResources(0, 1, &texture);
    // A failure here comes after the new matrices and texture are bound but leaves the old colour
    // in place, so the caller should not draw on false.
    if (!Upload(context, m_pixelBuffer, &pixelColor, sizeof pixelColor)) {
        return false;
    }
    context->PSSetConstantBuffers(0, 1, &m_pixelBuffer);
    return true;
}

void FontShader::Draw(gpu::DeviceContext* context, std::uint32_t indexCount) {
    context->IASetInputLayout(m_inputLayout);
    context->VSSetShader(m_vertexShader);
    context->PSSetShader(m_pixelShader);
    context->PSSetSamplers(0, 1, &m_sampler);
    context->DrawIndexed(indexCount, 0, 0);
}

// Runs in the reverse order of creation in Create.
void FontShader::Release() {
    gpu::SafeRelease(m_pixelBuffer);
    gpu::SafeRelease(m_sampler);
    gpu::SafeRelease(m_matrixBuffer);
    gpu::SafeRelease(m_inputLayout);
    gpu::SafeRelease(m_pixelShader);
    gpu::SafeRelease(m_vertexShader);
}

// Takes over `message`, which the caller must not touch afterwards. With a null message the file
// is left alone and only the box appears.
void WriteShaderErrors(gpu::Blob* message, platform::WindowHandle window, const std::string& shaderFileName) {
    if (message != nullptr) {
        const std::string_view text(static_cast<const char*>(message->GetBufferPointer()), message->GetBufferSize());
        std::ofstream file(kShaderErrorFileName, std::ios::out | std::ios::trunc | std::ios::binary);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        // Tested after closing because buffered bytes may reach the disk only then; a failed open
        // shows up here as well.
        if (!file) {
            // A read-only working folder: the compiler's words still reach whoever is looking.
            platform::DebugOutput(std::string("Could not write ") + kShaderErrorFileName + "; the compiler said:\n");
            platform::DebugOutput(text);
        }
        // `text` is a view into the message's memory, so the release has to follow its last use.
        message->Release();
    }
    platform::ShowMessage(window, "Error compiling shader.  Check shader-error.txt for message.", shaderFileName);
}

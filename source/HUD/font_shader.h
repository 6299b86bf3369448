#pragma once

#include "gpu/device.h"
#include "platform/message_box.h"
#include "scene/math.h"

#include <array>
#include <cstdint>
#include <string>

// The HLSL files of the font shader, read from disk relative to the working directory, so that the
// overlay's look can be changed without rebuilding the demo.
inline constexpr const char* kFontVertexShaderPath = "source/HUD/font.vs";
inline constexpr const char* kFontPixelShaderPath = "source/HUD/font.ps";
// The input layout the vertex shader is created with: the text vertex's position and texture
// coordinate.
extern const std::array<gpu::InputElementDesc, 2> kFontInputElements;
// Where a failed compilation leaves the compiler's message, in the working directory.
inline constexpr const char* kShaderErrorFileName = "shader-error.txt";

// Draws glyph quads (TextVertex, 20 bytes) with the font image, in one colour.
class FontShader {
public:
    FontShader() = default;
    ~FontShader();
    FontShader(const FontShader&) = delete;
    FontShader& operator=(const FontShader&) = delete;

    // Compiles the two files (entries "FontVertexShader" vs_5_0 and "FontPixelShader" ps_5_0; the
    // pixel shader only after the vertex shader compiled) and creates the shaders, the input
    // layout, the matrix buffer, the sampler and the colour buffer. A compile error is written to
    // kShaderErrorFileName and announced over `window`; a missing file is announced by name.
    // Creation failures give false silently. What was created stays for Release.
    bool Create(gpu::Device* device, platform::WindowHandle window, const std::string& vertexShaderFile,
                const std::string& pixelShaderFile);

    // Transposes the three matrices in place (callers pass fresh copies), uploads them to vertex
    // constant slot 0, binds `texture` at pixel slot 0 and uploads `pixelColor` to pixel constant
    // slot 0. False when a buffer cannot be mapped.
    bool SetParameters(gpu::DeviceContext* context, Float4x4& world, Float4x4& view, Float4x4& projection,
                       gpu::ShaderResourceView* texture, Float4 pixelColor);

    // Binds the layout, the shader pair and the sampler and draws `indexCount` indices from 0. The
    // line's buffers and topology are bound by the caller.
    void Draw(gpu::DeviceContext* context, std::uint32_t indexCount);

    void Release();

    gpu::VertexShader* m_vertexShader = nullptr;
    gpu::PixelShader* m_pixelShader = nullptr;
    gpu::InputLayout* m_inputLayout = nullptr;
    gpu::Buffer* m_matrixBuffer = nullptr;
    gpu::SamplerState* m_sampler = nullptr;
    gpu::Buffer* m_pixelBuffer = nullptr;
};

// Writes every byte of the compiler's `message` to kShaderErrorFileName (created or emptied
// first), releases the message and shows "Error compiling shader.  Check shader-error.txt for
// message." over `window`, captioned with the shader file's name.
void WriteShaderErrors(gpu::Blob* message, platform::WindowHandle window, const std::string& shaderFileName);

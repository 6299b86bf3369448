#pragma once

#include "gpu/device.h"
#include "scene/math.h"

#include <array>
#include <cstdint>
#include <string_view>

// The one directional light of the demo: ambient, diffuse and specular colours, the direction the
// light travels in and the highlight exponent. The record is never copied to the GPU as a whole:
// SetParameters packs its values into the pixel shader's light constants.
class Light {
public:
    Float4 m_ambientColor{};
    Float4 m_diffuseColor{};
    Float3 m_direction{};
    Float4 m_specularColor{};
    float m_specularPower = 0.0f;
};

// Draws a textured model lit by one directional light: ambient, clamped Lambert diffuse and a
// per-pixel Phong highlight, multiplied with or added to the model's texture. The HLSL is embedded
// and compiled by Create.
class LightShader {
public:
    LightShader() = default;
    ~LightShader() = default;
    LightShader(const LightShader&) = delete;
    LightShader& operator=(const LightShader&) = delete;

    // Compiles the shaders and creates the input layout, the sampler and the three constant
    // buffers. A compile or shader-creation failure throws std::runtime_error; any other failure
    // gives false. Whatever was created stays for Release.
    bool Create(gpu::Device* device);
    // The same with other shader texts (same entry points and profiles), so that a fault in a text
    // can be seen the way a broken build would meet it.
    bool Create(gpu::Device* device, std::string_view vertexShaderText, std::string_view pixelShaderText);

    // Transposes the three matrices in place (callers pass fresh copies) and uploads them, the
    // camera position and the light values; binds the texture at pixel slot 0. False when a
    // buffer cannot be mapped.
    bool SetParameters(gpu::DeviceContext* context, Float4x4& world, Float4x4& view, Float4x4& projection,
                       gpu::ShaderResourceView* texture, Float3 lightDirection, Float4 ambientColor,
                       Float4 diffuseColor, Float3 cameraPosition, Float4 specularColor, float specularPower);

    // Binds the layout, the shader pair and the sampler and draws `indexCount` indices from 0. The
    // model's buffers and topology are bound by the caller.
    void Draw(gpu::DeviceContext* context, std::uint32_t indexCount);

    void Release();

    gpu::VertexShader* m_vertexShader = nullptr;
    gpu::PixelShader* m_pixelShader = nullptr;
    gpu::InputLayout* m_inputLayout = nullptr;
    gpu::SamplerState* m_sampler = nullptr;
    gpu::Buffer* m_matrixBuffer = nullptr;
    gpu::Buffer* m_cameraBuffer = nullptr;
    gpu::Buffer* m_lightBuffer = nullptr;
};

// The shader texts (entry points "LightVertexShader" and "LightPixelShader", profiles vs_5_0 and
// ps_5_0).
// The input layout the vertex shader is created with.
extern const std::array<gpu::InputElementDesc, 3> kLightInputElements;
extern const std::string_view kLightVertexShaderText;
extern const std::string_view kLightPixelShaderText;

#pragma once

#include "gpu/device.h"

#include <array>
#include <string_view>

// A full-screen black quad drawn over the finished frame with a variable opacity: the fade in
// from black at the start and the fade out to black at the end. The render pass owns the schedule
// and starts fades by writing m_alpha, m_targetAlpha, m_fadeSpeed and m_active directly.
class FadeOverlay {
public:
    FadeOverlay() = default;
    ~FadeOverlay() = default;
    FadeOverlay(const FadeOverlay&) = delete;
    FadeOverlay& operator=(const FadeOverlay&) = delete;

    // Builds the quad, the opacity buffer, the blend state and the shaders, in that order. Stops at
    // the first failure (the overlay then draws nothing); nothing is reported.
    bool Create(gpu::Device* device);
    // One fade step of `step` seconds towards m_targetAlpha, ending exactly on it.
    void Update(float step);
    // Draws the quad with the current opacity and restores the default blend state.
    void Draw(gpu::DeviceContext* context);
    void Release();

    gpu::Buffer* m_vertexBuffer = nullptr;
    gpu::Buffer* m_constantBuffer = nullptr;
    gpu::VertexShader* m_vertexShader = nullptr;
    gpu::PixelShader* m_pixelShader = nullptr;
    gpu::InputLayout* m_inputLayout = nullptr;
    gpu::BlendState* m_blendState = nullptr;
    float m_alpha = 0.0f;
    float m_targetAlpha = 0.0f;
    float m_fadeSpeed = 1.0f;
    bool m_active = false;
};

// The overlay's shader texts (entry point "main"; profiles vs_4_0 and ps_4_0).
// The input layout the vertex shader is created with.
extern const std::array<gpu::InputElementDesc, 2> kFadeInputElements;
extern const std::string_view kFadeVertexShaderText;
extern const std::string_view kFadePixelShaderText;

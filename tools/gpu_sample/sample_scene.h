#pragma once

#include "gpu/device.h"
#include "scene/math.h"

// The sample's scene: a textured cube lit by one directional light, over a cube-map sky. Built
// from the graphics layer alone, the way the demo's renderers use it.
class SampleScene {
public:
    SampleScene() = default;
    ~SampleScene();
    SampleScene(const SampleScene&) = delete;
    SampleScene& operator=(const SampleScene&) = delete;

    bool Create(gpu::Device* device, gpu::DeviceContext* context);
    // Draws the sky, then the cube turned by `angle` radians.
    bool Draw(const Float4x4& view, const Float4x4& projection, Float4 cameraPosition, float angle);

private:
    bool CreateShaders();
    bool CreateGeometry();
    bool CreateTextures();
    bool CreateStates();
    bool WriteBuffer(gpu::Buffer* buffer, const void* data, std::uint32_t bytes);

    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    gpu::VertexShader* m_litVertexShader = nullptr;
    gpu::PixelShader* m_litPixelShader = nullptr;
    gpu::InputLayout* m_litLayout = nullptr;
    gpu::VertexShader* m_skyVertexShader = nullptr;
    gpu::PixelShader* m_skyPixelShader = nullptr;
    gpu::InputLayout* m_skyLayout = nullptr;
    gpu::Buffer* m_cubeVertices = nullptr;
    gpu::Buffer* m_cubeIndices = nullptr;
    gpu::Buffer* m_skyVertices = nullptr;
    gpu::Buffer* m_matrixBuffer = nullptr;
    gpu::Buffer* m_cameraBuffer = nullptr;
    gpu::Buffer* m_lightBuffer = nullptr;
    gpu::Buffer* m_skyMatrixBuffer = nullptr;
    gpu::ShaderResourceView* m_cubeTexture = nullptr;
    gpu::ShaderResourceView* m_skyTexture = nullptr;
    gpu::SamplerState* m_wrapSampler = nullptr;
    gpu::SamplerState* m_skySampler = nullptr;
    gpu::DepthStencilState* m_skyDepth = nullptr;
    gpu::RasterizerState* m_skyRasterizer = nullptr;
    gpu::RasterizerState* m_cubeRasterizer = nullptr;
};

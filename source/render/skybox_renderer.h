#pragma once

#include "assets/dds_texture.h"
#include "gpu/device.h"
#include "scene/math.h"

#include <array>
#include <string_view>

// Draws the star-field background: a cube of half-size 1 around the camera, sampled from a cube
// map and seen through the camera's rotation only, so it never moves with the camera's position.
// Depth is tested (less-equal) but never written, and nothing is culled or depth-clipped.
class SkyboxRenderer {
public:
    SkyboxRenderer() = default;
    ~SkyboxRenderer() = default;
    SkyboxRenderer(const SkyboxRenderer&) = delete;
    SkyboxRenderer& operator=(const SkyboxRenderer&) = delete;

    // Creates a renderer for `device` and `context`: geometry, shaders (a compile or creation
    // failure throws std::runtime_error and nothing is returned), sampler, depth and rasterizer
    // states. The cube map is loaded separately by LoadCubeMap. Never null on return.
    static SkyboxRenderer* Create(gpu::Device* device, gpu::DeviceContext* context);
    // The same with other shader texts (same entry points and profiles), so that a fault in a text
    // can be seen the way a broken build would meet it.
    static SkyboxRenderer* Create(gpu::Device* device, gpu::DeviceContext* context,
                                  std::string_view vertexShaderText, std::string_view pixelShaderText);

    // Loads the cube map from the archive path into m_cubeView; the result is not needed to draw
    // (an empty view samples as black).
    void LoadCubeMap(const char16_t* path);
    // The same from a file whose reading started earlier.
    void LoadCubeMap(DdsFileAhead& file);

    // Draws the sky with `view` (its translation ignored) and `projection`, both left unchanged.
    // Restores no state.
    void Draw(const Float4x4& view, const Float4x4& projection);

    void Release();

    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    gpu::Buffer* m_vertexBuffer = nullptr;
    gpu::Buffer* m_matrixBuffer = nullptr;
    gpu::ShaderResourceView* m_cubeView = nullptr;
    gpu::SamplerState* m_sampler = nullptr;
    gpu::VertexShader* m_vertexShader = nullptr;
    gpu::PixelShader* m_pixelShader = nullptr;
    gpu::InputLayout* m_inputLayout = nullptr;
    gpu::DepthStencilState* m_depthState = nullptr;
    gpu::RasterizerState* m_rasterizerState = nullptr;

private:
    // The cube's vertices and the matrix buffer; failures leave the member empty.
    void CreateGeometry();
    // Compiles and creates the shader pair and the input layout; every failure throws.
    void CreateShaders(std::string_view vertexShaderText, std::string_view pixelShaderText);
    // Sampler, depth-stencil and rasterizer states; failures leave the member empty.
    void CreateStates();
};

// The path of the sky's cube map in the archive.
inline constexpr const char16_t* kSkyboxCubeMapPath = u"dat/skybox03.dds";

// The shader texts (entry point "main"; profiles vs_5_0 and ps_5_0).
// The input layout the vertex shader is created with: the corner's position.
extern const std::array<gpu::InputElementDesc, 1> kSkyboxInputElements;
extern const std::string_view kSkyboxVertexShaderText;
extern const std::string_view kSkyboxPixelShaderText;

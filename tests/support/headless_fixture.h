#pragma once

#include "gpu/device.h"
#include "gpu/shader_compiler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gpu_test {

// What a headless frame draws into: the device and a swap chain as `desc` asks, the back buffer's
// render target and a depth-stencil buffer of the same size and sample count with its view. Each
// step is asserted; after a failure (::testing::Test::HasFatalFailure) what was made is left in the
// pointers for the caller to release.
struct HeadlessTargets {
    gpu::SwapChain** swapChain;
    gpu::Device** device;
    gpu::DeviceContext** context;
    gpu::RenderTargetView** target;
    gpu::Texture** depthBuffer;
    gpu::DepthStencilView** depth;
};
void CreateHeadlessTargets(const gpu::SwapChainDesc& desc, const HeadlessTargets& made);

// A headless device with a small swap chain, its colour and depth-stencil targets bound and a
// full-target viewport: the state a frame of the demo starts from.
class HeadlessTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kWidth = 64;
    static constexpr std::uint32_t kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // Clears colour to `rgba`, depth to 1 and stencil to 0.
    void Clear(std::array<float, 4> rgba = {0.0f, 0.0f, 0.0f, 1.0f});
    // Presents and reads the presented image back.
    gpu::Image Present();
    // Compiles HLSL; a compile failure fails the test with the compiler's text.
    gpu::Blob* Compile(const std::string& source, const char* entry, const char* profile);
    gpu::VertexShader* MakeVertexShader(gpu::Blob* code);
    gpu::PixelShader* MakePixelShader(gpu::Blob* code);
    gpu::Buffer* MakeVertexBuffer(const void* data, std::uint32_t bytes);
    gpu::Buffer* MakeConstantBuffer(std::uint32_t bytes);
    // Writes `bytes` into a dynamic buffer by a write-discard map.
    void Write(gpu::Buffer* buffer, const void* data, std::uint32_t bytes);
    // Binds the position-only pipeline below with a constant colour.
    void UsePositionPipeline(std::array<float, 4> rgba);
    // Draws triangles (x, y, z per vertex, clip space) with the position pipeline.
    void DrawTriangles(const std::vector<float>& positions);

    static std::array<std::uint8_t, 4> Pixel(const gpu::Image& image, std::uint32_t x, std::uint32_t y);

    gpu::Device* m_device = nullptr;
    gpu::DeviceContext* m_context = nullptr;
    gpu::SwapChain* m_swapChain = nullptr;
    gpu::RenderTargetView* m_target = nullptr;
    gpu::Texture* m_depthBuffer = nullptr;
    gpu::DepthStencilView* m_depth = nullptr;
    // Objects made by the helpers, released at tear-down.
    std::vector<gpu::Object*> m_owned;
};

// HLSL of the position pipeline: the vertex shader passes positions through, the pixel shader
// returns the colour in its b0.
extern const char* const kPositionVertexShader;
extern const char* const kColourPixelShader;

// One colour over the whole target at a chosen depth, drawn by the position pipeline with whatever
// depth and blend state is bound: for tests that draw on a device of their own rather than a
// HeadlessTest's (the demo's GraphicsDevice).
class ColourQuad {
public:
    ColourQuad() = default;
    ~ColourQuad() { Release(); }
    ColourQuad(const ColourQuad&) = delete;
    ColourQuad& operator=(const ColourQuad&) = delete;

    // Makes the pipeline on `device`; a failure fails the test.
    void Create(gpu::Device* device);
    void Release();
    // Draws `rgba` over the whole target at `depth` (0 near to 1 far).
    void Draw(gpu::DeviceContext* context, const std::array<float, 4>& rgba, float depth);

private:
    gpu::Device* m_device = nullptr;
    gpu::VertexShader* m_vertexShader = nullptr;
    gpu::PixelShader* m_pixelShader = nullptr;
    gpu::InputLayout* m_layout = nullptr;
    gpu::Buffer* m_colour = nullptr;
    // The last draw's vertices, kept until the next draw.
    gpu::Buffer* m_quad = nullptr;
};

} // namespace gpu_test

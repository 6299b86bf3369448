#pragma once

// The graphics layer's contract: the device, its immediate context and swap chain (this file), the
// descriptions of what they create (descriptors.h), the objects (objects.h) and results (result.h).
// Beside it, what every backend shares: formats, block decoders and the HLSL route through SPIR-V
// (shader_*). The backends: gl/ (OpenGL 4.5, Linux), d3d11/ (Direct3D 11, Windows) and webgl/
// (WebGL 2 in the browser, built mostly from gl/).

#include "gpu/descriptors.h"
#include "gpu/objects.h"
#include "gpu/result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpu {

// Slot counts of each shader stage. Calls naming a slot outside them are refused as a whole.
inline constexpr unsigned kConstantBufferSlots = 14;
inline constexpr unsigned kShaderResourceSlots = 16;
inline constexpr unsigned kSamplerSlots = 16;
inline constexpr unsigned kVertexBufferSlots = 16;

class DeviceContext;

// Creates resources, views, states and shaders. Creation results are codes; on failure the out
// pointer is left null.
class Device : public Object {
public:
    virtual Result CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer) = 0;
    // `initialData`, when given, holds one record per subresource (every mip level of every slice).
    virtual Result CreateTexture(const TextureDesc& desc, const SubresourceData* initialData, Texture** texture) = 0;
    // A null description views the whole resource in its own format.
    virtual Result CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                            ShaderResourceView** view) = 0;
    virtual Result CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc,
                                          RenderTargetView** view) = 0;
    virtual Result CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc,
                                          DepthStencilView** view) = 0;
    virtual Result CreateSamplerState(const SamplerDesc& desc, SamplerState** state) = 0;
    virtual Result CreateBlendState(const BlendDesc& desc, BlendState** state) = 0;
    virtual Result CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state) = 0;
    virtual Result CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** state) = 0;
    // Elements are matched to the vertex shader's inputs by semantic name (any case) and index.
    virtual Result CreateInputLayout(const InputElementDesc* elements, std::uint32_t count,
                                     const void* vertexShaderCode, std::size_t codeSize, InputLayout** layout) = 0;
    virtual Result CreateVertexShader(const void* code, std::size_t codeSize, VertexShader** shader) = 0;
    virtual Result CreatePixelShader(const void* code, std::size_t codeSize, PixelShader** shader) = 0;

    // Quality levels for `sampleCount` samples of `format` as a render target: 0 when unsupported.
    virtual Result CheckMultisampleQualityLevels(Format format, std::uint32_t sampleCount, std::uint32_t* levels) = 0;
    virtual FeatureLevel GetFeatureLevel() const = 0;
    // Adds a reference to the immediate context for the caller.
    virtual void GetImmediateContext(DeviceContext** context) = 0;
    // The renderer's name as the platform gives it (the OpenGL or WebGL renderer string, the
    // Direct3D adapter's description), e.g. to tell a software renderer.
    virtual const char* GetRendererName() const = 0;
};

// The immediate context: pipeline state and commands. A bound object stays bound (and referenced)
// until something else is bound in its place.
class DeviceContext : public Object {
public:
    virtual void IASetInputLayout(InputLayout* layout) = 0;
    virtual void IASetVertexBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers,
                                    const std::uint32_t* strides, const std::uint32_t* offsets) = 0;
    // `format` is R16_UInt or R32_UInt.
    virtual void IASetIndexBuffer(Buffer* buffer, Format format, std::uint32_t offset) = 0;
    virtual void IASetPrimitiveTopology(PrimitiveTopology topology) = 0;

    virtual void VSSetShader(VertexShader* shader) = 0;
    virtual void VSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) = 0;
    virtual void VSSetShaderResources(std::uint32_t startSlot, std::uint32_t count,
                                      ShaderResourceView* const* views) = 0;
    virtual void VSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) = 0;
    virtual void PSSetShader(PixelShader* shader) = 0;
    virtual void PSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) = 0;
    virtual void PSSetShaderResources(std::uint32_t startSlot, std::uint32_t count,
                                      ShaderResourceView* const* views) = 0;
    virtual void PSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) = 0;

    // Getters add a reference to every non-null object they return.
    virtual void VSGetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer** buffers) = 0;
    virtual void PSGetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer** buffers) = 0;
    virtual void PSGetShaderResources(std::uint32_t startSlot, std::uint32_t count, ShaderResourceView** views) = 0;
    virtual void PSGetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState** samplers) = 0;

    virtual void RSSetState(RasterizerState* state) = 0;
    virtual void RSSetViewports(std::uint32_t count, const Viewport* viewports) = 0;

    virtual void OMSetRenderTargets(std::uint32_t count, RenderTargetView* const* views, DepthStencilView* depth) = 0;
    // A null state restores the default (depth test less with writes, no stencil).
    virtual void OMSetDepthStencilState(DepthStencilState* state, std::uint32_t stencilRef) = 0;
    // A null state restores the default (no blending); a null factor means (1, 1, 1, 1).
    virtual void OMSetBlendState(BlendState* state, const float blendFactor[4], std::uint32_t sampleMask) = 0;

    virtual void ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) = 0;
    virtual void ClearDepthStencilView(DepthStencilView* view, std::uint32_t clearFlags, float depth,
                                       std::uint8_t stencil) = 0;

    virtual Result Map(Resource* resource, std::uint32_t subresource, MapType type, std::uint32_t flags,
                       MappedSubresource* mapped) = 0;
    virtual void Unmap(Resource* resource, std::uint32_t subresource) = 0;
    virtual void UpdateSubresource(Resource* resource, std::uint32_t subresource, const Box* box,
                                   const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch) = 0;
    virtual void GenerateMips(ShaderResourceView* view) = 0;

    virtual void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) = 0;
    virtual void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) = 0;

    // Unbinds everything and restores every default state.
    virtual void ClearState() = 0;
};

// A presented image, rows top first, four bytes (R, G, B, A) per pixel.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

class SwapChain : public Object {
public:
    // Adds a reference to back buffer 0 (the only one) for the caller.
    virtual Result GetBuffer(std::uint32_t index, Texture** texture) = 0;
    // Shows the back buffer; sync interval 0 presents at once, 1 waits for vertical blank.
    virtual Result Present(std::uint32_t syncInterval, std::uint32_t flags) = 0;
    virtual Result SetFullscreenState(bool fullscreen) = 0;
    virtual SwapChainDesc GetDesc() const = 0;
    // Asks the presents from now on to keep what they show for ReadBackPresented, at the cost of a
    // copy each where the backend's present makes none of its own; only read-back (tests, captures)
    // asks. A headless swap chain keeps its image without being asked.
    virtual Result KeepPresentedImages() = 0;
    // The image of the last present (resolved to one sample). On a window, of a present made after
    // KeepPresentedImages; headless, the back buffer as that present left it, so read it before
    // drawing the next frame. The work of reading back, a resolve included, is done here.
    virtual Result ReadBackPresented(Image* image) = 0;
};

// A device of its own, without a swap chain, on an off-screen context (for probing capabilities
// and for tools).
Result CreateDevice(Device** device, DeviceContext** context);

// A device with the swap chain of `desc.outputWindow`, or a headless swap chain when it is null.
Result CreateDeviceAndSwapChain(const SwapChainDesc& desc, SwapChain** swapChain, Device** device,
                                DeviceContext** context);

} // namespace gpu

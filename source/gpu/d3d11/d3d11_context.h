#pragma once

#include "gpu/d3d11/d3d11_objects.h"

#include <array>
#include <utility>
#include <vector>

namespace gpu::d3d11 {

// The immediate context. Besides passing every call on, it keeps a reference to each object bound
// through it, so that the getters can hand back this layer's objects and a bound object lives as
// long as it stays bound.
class D3dDeviceContext final : public DeviceContext {
public:
    // Takes over one reference to the native context.
    explicit D3dDeviceContext(ID3D11DeviceContext* context);
    ~D3dDeviceContext() override;
    D3dDeviceContext(const D3dDeviceContext&) = delete;
    D3dDeviceContext& operator=(const D3dDeviceContext&) = delete;

    void IASetInputLayout(InputLayout* layout) override;
    void IASetVertexBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers,
                            const std::uint32_t* strides, const std::uint32_t* offsets) override;
    void IASetIndexBuffer(Buffer* buffer, Format format, std::uint32_t offset) override;
    void IASetPrimitiveTopology(PrimitiveTopology topology) override;

    void VSSetShader(VertexShader* shader) override;
    void VSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) override;
    void VSSetShaderResources(std::uint32_t startSlot, std::uint32_t count,
                              ShaderResourceView* const* views) override;
    void VSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) override;
    void PSSetShader(PixelShader* shader) override;
    void PSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) override;
    void PSSetShaderResources(std::uint32_t startSlot, std::uint32_t count,
                              ShaderResourceView* const* views) override;
    void PSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) override;

    void VSGetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer** buffers) override;
    void PSGetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer** buffers) override;
    void PSGetShaderResources(std::uint32_t startSlot, std::uint32_t count, ShaderResourceView** views) override;
    void PSGetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState** samplers) override;

    void RSSetState(RasterizerState* state) override;
    void RSSetViewports(std::uint32_t count, const Viewport* viewports) override;

    void OMSetRenderTargets(std::uint32_t count, RenderTargetView* const* views, DepthStencilView* depth) override;
    void OMSetDepthStencilState(DepthStencilState* state, std::uint32_t stencilRef) override;
    void OMSetBlendState(BlendState* state, const float blendFactor[4], std::uint32_t sampleMask) override;

    void ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) override;
    void ClearDepthStencilView(DepthStencilView* view, std::uint32_t clearFlags, float depth,
                               std::uint8_t stencil) override;

    Result Map(Resource* resource, std::uint32_t subresource, MapType type, std::uint32_t flags,
               MappedSubresource* mapped) override;
    void Unmap(Resource* resource, std::uint32_t subresource) override;
    void UpdateSubresource(Resource* resource, std::uint32_t subresource, const Box* box, const void* data,
                           std::uint32_t rowPitch, std::uint32_t depthPitch) override;
    void GenerateMips(ShaderResourceView* view) override;

    void Draw(std::uint32_t vertexCount, std::uint32_t startVertex) override;
    void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) override;

    void ClearState() override;

    ID3D11DeviceContext* Native() const { return m_context; }

private:
    // One stage's bindings.
    struct Stage {
        std::array<Buffer*, kConstantBufferSlots> constantBuffers{};
        std::array<ShaderResourceView*, kShaderResourceSlots> views{};
        std::array<SamplerState*, kSamplerSlots> samplers{};
    };

    void ReleaseBindings();

    using MappedKey = std::pair<ID3D11Resource*, std::uint32_t>;

    // Subresources mapped now: mapping one again before its unmap is refused, as Direct3D's runtime
    // does (Wine's would hand out a second pointer). A few at most, so a list searched in order,
    // its storage kept from map to map so that maps and unmaps do not touch the heap.
    std::vector<MappedKey> m_mapped;

    ID3D11DeviceContext* m_context;
    InputLayout* m_inputLayout = nullptr;
    std::array<Buffer*, kVertexBufferSlots> m_vertexBuffers{};
    Buffer* m_indexBuffer = nullptr;
    VertexShader* m_vertexShader = nullptr;
    PixelShader* m_pixelShader = nullptr;
    Stage m_vs;
    Stage m_ps;
    RasterizerState* m_rasterizerState = nullptr;
    std::array<RenderTargetView*, kMaxRenderTargets> m_renderTargets{};
    DepthStencilView* m_depthStencilView = nullptr;
    DepthStencilState* m_depthStencilState = nullptr;
    BlendState* m_blendState = nullptr;
};

} // namespace gpu::d3d11

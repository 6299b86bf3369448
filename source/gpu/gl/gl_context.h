/*
 * Declares the device context that turns a slot-based, Direct3D 11 style interface into OpenGL
 * calls. State lives here twice: the setters' view of what should be bound, and a cached view of
 * what OpenGL was last given. Dirty flags and comparisons between the two decide what a draw has
 * to send. The caches hold only while OpenGL state they cover is changed through this object, so
 * new code that binds something directly must update them too.
 */
#pragma once

#include "gpu/device.h"
#include "gpu/gl/gl_objects.h"

namespace gpu {

// The immediate context. Binding calls record what is bound (holding a reference to it); draws
// bring OpenGL in line with the recorded state, touching only what changed since the last draw.
class GlDeviceContext final : public DeviceContext {
public:
    explicit GlDeviceContext(GlCore* core);
    ~GlDeviceContext() override;

    void IASetInputLayout(InputLayout* layout) override;
    void IASetVertexBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers,
                            const std::uint32_t* strides, const std::uint32_t* offsets) override;
    void IASetIndexBuffer(Buffer* buffer, Format format, std::uint32_t offset) override;
    void IASetPrimitiveTopology(PrimitiveTopology topology) override;

    void VSSetShader(VertexShader* shader) override;
    void VSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) override;
    void VSSetShaderResources(std::uint32_t startSlot, std::uint32_t count, ShaderResourceView* const* views) override;
    void VSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) override;
    void PSSetShader(PixelShader* shader) override;
    void PSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) override;
    void PSSetShaderResources(std::uint32_t startSlot, std::uint32_t count, ShaderResourceView* const* views) override;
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
    // baseVertex is added to each index after it is read, so index 5 with a base of 100 fetches
    // vertex 105. It is signed because the shift may go backwards.
    void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) override;
    void ClearState() override;

private:
    // The values index m_stages, and kStageCount sizes it, so it has to stay last.
    enum StageIndex { kVertexStage = 0, kPixelStage = 1, kStageCount = 2 };
    struct StageBindings {
        GlBuffer* constantBuffers[kConstantBufferSlots] = {};
        GlShaderResourceView* views[kShaderResourceSlots] = {};
        GlSamplerState* samplers[kSamplerSlots] = {};
    };

    // The range is startSlot up to startSlot + count - 1: start 2 with count 3 addresses slots 2,
    // 3 and 4. The sum must not exceed the slot array's size.
    void SetConstantBuffers(StageIndex stage, std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers);
    void SetShaderResources(StageIndex stage, std::uint32_t startSlot, std::uint32_t count,
                            ShaderResourceView* const* views);
    void SetSamplers(StageIndex stage, std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers);
    void GetConstantBuffers(StageIndex stage, std::uint32_t startSlot, std::uint32_t count, Buffer** buffers);
    bool PrepareDraw();
    void ApplyTextures();
    void ApplyStates();
    void ApplyViewport();
    void AttachTargets();
    // Clears ignore masks and scissor: open them, and let the next draw restore the bound state.
    void OpenMasksForClear();
    GLuint FramebufferFor(GlTexture* texture, std::uint32_t mip, GLenum attachment);

    // Members are destroyed only after the destructor body has run, so the core is still held
    // while that body executes.
    CoreRef m_core;
    StageBindings m_stages[kStageCount];
    GlVertexShader* m_vertexShader = nullptr;
    GlPixelShader* m_pixelShader = nullptr;
    GlInputLayout* m_inputLayout = nullptr;
    // These three arrays run in parallel: one slot number selects a buffer with its stride and
    // offset.
    GlBuffer* m_vertexBuffers[kVertexBufferSlots] = {};
    std::uint32_t m_strides[kVertexBufferSlots] = {};
    std::uint32_t m_offsets[kVertexBufferSlots] = {};
    GlBuffer* m_indexBuffer = nullptr;
    Format m_indexFormat = Format::R32_UInt;
    std::uint32_t m_indexOffset = 0;
    // Kept as the OpenGL enum, already translated, whereas m_indexFormat stays in the interface's
    // own format type.
    GLenum m_mode = GL_TRIANGLES;
    GlBlendState* m_blendState = nullptr;
    float m_blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t m_sampleMask = 0xFFFFFFFFu;
    GlDepthStencilState* m_depthStencilState = nullptr;
    std::uint32_t m_stencilRef = 0;
    GlRasterizerState* m_rasterizerState = nullptr;
    // There is room for one viewport and, below, one render target, although the setters accept a
    // count.
    Viewport m_viewport;
    GlRenderTargetView* m_renderTarget = nullptr;
    GlDepthStencilView* m_depthStencil = nullptr;

    // What OpenGL currently has.
    GLuint m_framebuffer = 0;
    GLuint m_scratchFramebuffer = 0;
    // Core profile OpenGL refuses to draw without a vertex array bound, even when the shader reads
    // no attributes.
    GLuint m_emptyVertexArray = 0;
    GLuint m_defaultSampler = 0;
    GLuint m_program = 0;
    GLuint m_boundVertexArray = 0;
    // OpenGL shares one set of texture units among all shader stages, so both stages' units sit in
    // a single array.
    GLuint m_unitTextures[2 * bytecode::kTextureUnitsPerStage] = {};
    GLuint m_unitSamplers[2 * bytecode::kTextureUnitsPerStage] = {};
    // The applied states are held by value, so they stay usable for comparison after the state
    // object they came from is released.
    GlBlend m_appliedBlend;
    // Zero is OpenGL's own initial blend colour. It differs from the recorded default of 1, so the
    // first comparison finds a change.
    float m_appliedBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t m_appliedSampleMask = 0xFFFFFFFFu;
    GlDepthStencil m_appliedDepthStencil;
    // OpenGL sets the stencil reference in the same call as the compare function and mask, so a
    // new reference alone means issuing that call again.
    std::uint32_t m_appliedStencilRef = 0;
    GlRasterizer m_appliedRasterizer;
    // OpenGL may reuse a deleted name, and deleting a bound texture unbinds it. A cached name can
    // therefore match when the binding is gone, which makes the name caches reliable only up to
    // the deletions already seen.
    std::uint64_t m_seenDeletions = 0;
    // All flags start true so that the first draw sends everything instead of relying on the
    // cached defaults.
    bool m_programDirty = true;
    bool m_vertexBuffersDirty = true;
    bool m_texturesDirty = true;
    bool m_statesDirty = true;
    bool m_viewportDirty = true;
};

} // namespace gpu

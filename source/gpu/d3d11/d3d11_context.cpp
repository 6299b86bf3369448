/*
 * Forwards pipeline calls to a native D3D11 context while holding a reference to each wrapper
 * object bound through it. A setter swaps the kept references, then passes the matching native
 * pointers on; the getters answer from the kept wrappers alone. Slot ranges are checked before
 * either side changes, so a rejected call leaves both as they were. Map and Unmap share a list of
 * mapped subresources, used to refuse a second map and to ignore an unmatched unmap.
 */
#include "gpu/d3d11/d3d11_context.h"

#include <algorithm>

namespace gpu::d3d11 {
namespace {

// Offsets and strides of vertex buffers bound without them.
constexpr std::array<UINT, kVertexBufferSlots> kZeros{};

// Subresources the demo maps at once stay well below this; more only grow the list once.
constexpr std::size_t kExpectedMappedSubresources = 16;

// Replaces a kept reference by another (either may be null).
template <typename T>
void Keep(T*& slot, T* object) {
    // The new reference is taken before the old one goes: when both are the same object and the
    // slot holds its last reference, releasing first would destroy it.
    if (object != nullptr) {
        object->AddRef();
    }
    if (slot != nullptr) {
        slot->Release();
    }
    slot = object;
}

// Whether [startSlot, startSlot + count) lies within `slots`.
bool InRange(std::uint32_t startSlot, std::uint32_t count, std::size_t slots) {
    // Subtracting avoids the wrap of a 32-bit sum: with 16 slots, startSlot 4 and count 4294967295
    // would add up to 3 and pass, while 16 - 4 = 12 rejects them. The first test keeps the
    // subtraction from going below zero.
    return startSlot <= slots && count <= slots - startSlot;
}

// Keeps the objects bound to a range of slots and gives their native objects for the native call,
// in an array as long as the slots (binding happens many times a frame: no heap).
template <typename WrapperType, typename T, std::size_t N>
auto Bind(std::array<T*, N>& slots, std::uint32_t startSlot, std::uint32_t count, T* const* objects) {
    using NativeType = std::remove_pointer_t<decltype(std::declval<WrapperType>().Get())>;
    // The result is indexed from 0, the slots from startSlot: startSlot 2 and count 3 change slots
    // 2 to 4 and fill natives 0 to 2, as the native setters expect. The range is not checked here,
    // so callers must do it first.
    std::array<NativeType*, N> natives{};
    for (std::uint32_t i = 0; i < count; ++i) {
        // A null array unbinds the whole range, the same as an array of nulls.
        T* object = objects != nullptr ? objects[i] : nullptr;
        Keep(slots[startSlot + i], object);
        natives[i] = NativeOf<WrapperType>(object);
    }
    return natives;
}

// Hands out the kept objects of a range of slots, each with a reference for the caller.
template <typename T, std::size_t N>
void Hand(const std::array<T*, N>& slots, std::uint32_t startSlot, std::uint32_t count, T** out) {
    if (out == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // Slots past the end read as null: of 16 slots, startSlot 14 and count 4 give slots 14 and
        // 15, then two nulls. Whatever the caller's array held is overwritten without a release.
        out[i] = startSlot + i < N ? slots[startSlot + i] : nullptr;
        if (out[i] != nullptr) {
            out[i]->AddRef();
        }
    }
}

// Loops by reference so that SafeRelease can reset the stored pointer and not a copy.
// ReleaseBindings counts on that reset, as it may run from ClearState and again from the
// destructor.
template <typename T, std::size_t N>
void ReleaseAll(std::array<T*, N>& slots) {
    for (T*& slot : slots) {
        SafeRelease(slot);
    }
}

} // namespace

// No AddRef is made here, though the destructor passes the pointer to ReleaseNative, so the caller
// hands its own reference over.
D3dDeviceContext::D3dDeviceContext(ID3D11DeviceContext* context) : m_context(context) {
    m_mapped.reserve(kExpectedMappedSubresources);
}

D3dDeviceContext::~D3dDeviceContext() {
    ReleaseBindings();
    ReleaseNative(m_context);
}

// Covers each member a setter keeps a reference in; a new kept binding must be added here too, or
// its object would outlive the context. The list of mapped subresources is left alone.
void D3dDeviceContext::ReleaseBindings() {
    SafeRelease(m_inputLayout);
    ReleaseAll(m_vertexBuffers);
    SafeRelease(m_indexBuffer);
    SafeRelease(m_vertexShader);
    SafeRelease(m_pixelShader);
    for (Stage* stage : {&m_vs, &m_ps}) {
        ReleaseAll(stage->constantBuffers);
        ReleaseAll(stage->views);
        ReleaseAll(stage->samplers);
    }
    SafeRelease(m_rasterizerState);
    ReleaseAll(m_renderTargets);
    SafeRelease(m_depthStencilView);
    SafeRelease(m_depthStencilState);
    SafeRelease(m_blendState);
}

void D3dDeviceContext::IASetInputLayout(InputLayout* layout) {
    Keep(m_inputLayout, layout);
    m_context->IASetInputLayout(NativeOf<D3dInputLayout>(layout));
}

void D3dDeviceContext::IASetVertexBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers,
                                          const std::uint32_t* strides, const std::uint32_t* offsets) {
    if (!InRange(startSlot, count, kVertexBufferSlots) || count == 0) {
        return;
    }
    const auto natives = Bind<D3dBuffer>(m_vertexBuffers, startSlot, count, buffers);
    m_context->IASetVertexBuffers(startSlot, count, natives.data(), strides != nullptr ? strides : kZeros.data(),
                                  offsets != nullptr ? offsets : kZeros.data());
}

void D3dDeviceContext::IASetIndexBuffer(Buffer* buffer, Format format, std::uint32_t offset) {
    // A null buffer skips the format test, so unbinding works with whatever format comes along. A
    // refused call leaves the earlier index buffer bound.
    if (buffer != nullptr && format != Format::R16_UInt && format != Format::R32_UInt) {
        return;
    }
    Keep(m_indexBuffer, buffer);
    // The cast passes the number on unchanged, so the values of Format have to equal those of
    // DXGI_FORMAT.
    m_context->IASetIndexBuffer(NativeOf<D3dBuffer>(buffer), static_cast<DXGI_FORMAT>(format), offset);
}

void D3dDeviceContext::IASetPrimitiveTopology(PrimitiveTopology topology) {
    m_context->IASetPrimitiveTopology(static_cast<D3D11_PRIMITIVE_TOPOLOGY>(topology));
}

void D3dDeviceContext::VSSetShader(VertexShader* shader) {
    Keep(m_vertexShader, shader);
    m_context->VSSetShader(NativeOf<D3dVertexShader>(shader), nullptr, 0);
}

void D3dDeviceContext::PSSetShader(PixelShader* shader) {
    Keep(m_pixelShader, shader);
    m_context->PSSetShader(NativeOf<D3dPixelShader>(shader), nullptr, 0);
}

void D3dDeviceContext::VSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) {
    // The two stages keep separate slots, so binding a buffer for one leaves the other alone.
    if (InRange(startSlot, count, kConstantBufferSlots) && count != 0) {
        const auto natives = Bind<D3dBuffer>(m_vs.constantBuffers, startSlot, count, buffers);
        m_context->VSSetConstantBuffers(startSlot, count, natives.data());
    }
}

void D3dDeviceContext::PSSetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer* const* buffers) {
    if (InRange(startSlot, count, kConstantBufferSlots) && count != 0) {
        const auto natives = Bind<D3dBuffer>(m_ps.constantBuffers, startSlot, count, buffers);
        m_context->PSSetConstantBuffers(startSlot, count, natives.data());
    }
}

void D3dDeviceContext::VSSetShaderResources(std::uint32_t startSlot, std::uint32_t count,
                                            ShaderResourceView* const* views) {
    if (InRange(startSlot, count, kShaderResourceSlots) && count != 0) {
        const auto natives = Bind<D3dShaderResourceView>(m_vs.views, startSlot, count, views);
        m_context->VSSetShaderResources(startSlot, count, natives.data());
    }
}

void D3dDeviceContext::PSSetShaderResources(std::uint32_t startSlot, std::uint32_t count,
                                            ShaderResourceView* const* views) {
    if (InRange(startSlot, count, kShaderResourceSlots) && count != 0) {
        const auto natives = Bind<D3dShaderResourceView>(m_ps.views, startSlot, count, views);
        m_context->PSSetShaderResources(startSlot, count, natives.data());
    }
}

void D3dDeviceContext::VSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) {
    if (InRange(startSlot, count, kSamplerSlots) && count != 0) {
        const auto natives = Bind<D3dSamplerState>(m_vs.samplers, startSlot, count, samplers);
        m_context->VSSetSamplers(startSlot, count, natives.data());
    }
}

void D3dDeviceContext::PSSetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState* const* samplers) {
    if (InRange(startSlot, count, kSamplerSlots) && count != 0) {
        const auto natives = Bind<D3dSamplerState>(m_ps.samplers, startSlot, count, samplers);
        m_context->PSSetSamplers(startSlot, count, natives.data());
    }
}

// Answers with the kept wrappers, as the native getter would return native buffers, which are not
// of this interface's type.
void D3dDeviceContext::VSGetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer** buffers) {
    Hand(m_vs.constantBuffers, startSlot, count, buffers);
}

void D3dDeviceContext::PSGetConstantBuffers(std::uint32_t startSlot, std::uint32_t count, Buffer** buffers) {
    Hand(m_ps.constantBuffers, startSlot, count, buffers);
}

void D3dDeviceContext::PSGetShaderResources(std::uint32_t startSlot, std::uint32_t count, ShaderResourceView** views) {
    Hand(m_ps.views, startSlot, count, views);
}

void D3dDeviceContext::PSGetSamplers(std::uint32_t startSlot, std::uint32_t count, SamplerState** samplers) {
    Hand(m_ps.samplers, startSlot, count, samplers);
}

void D3dDeviceContext::RSSetState(RasterizerState* state) {
    Keep(m_rasterizerState, state);
    m_context->RSSetState(NativeOf<D3dRasterizerState>(state));
}

void D3dDeviceContext::RSSetViewports(std::uint32_t count, const Viewport* viewports) {
    // The limit guards the fixed array below. A count of 0 is let through even with a null pointer
    // and reaches the native call.
    if (count > D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (count != 0 && viewports == nullptr)) {
        return;
    }
    std::array<D3D11_VIEWPORT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> natives{};
    for (std::uint32_t i = 0; i < count; ++i) {
        const Viewport& v = viewports[i];
        natives[i] = D3D11_VIEWPORT{v.topLeftX, v.topLeftY, v.width, v.height, v.minDepth, v.maxDepth};
    }
    m_context->RSSetViewports(count, natives.data());
}

void D3dDeviceContext::OMSetRenderTargets(std::uint32_t count, RenderTargetView* const* views,
                                          DepthStencilView* depth) {
    if (count > kMaxRenderTargets) {
        return;
    }
    // Replaces the whole set, not a range: the array is padded with nulls, so count 1 keeps
    // views[0] in slot 0 and drops what the later slots held. This mirrors the native call, which
    // unbinds the targets it is not given.
    std::array<RenderTargetView*, kMaxRenderTargets> all{};
    for (std::uint32_t i = 0; i < count && views != nullptr; ++i) {
        all[i] = views[i];
    }
    const auto natives = Bind<D3dRenderTargetView>(m_renderTargets, 0, kMaxRenderTargets, all.data());
    Keep(m_depthStencilView, depth);
    m_context->OMSetRenderTargets(count, count != 0 ? natives.data() : nullptr, NativeOf<D3dDepthStencilView>(depth));
}

void D3dDeviceContext::OMSetDepthStencilState(DepthStencilState* state, std::uint32_t stencilRef) {
    Keep(m_depthStencilState, state);
    m_context->OMSetDepthStencilState(NativeOf<D3dDepthStencilState>(state), stencilRef);
}

void D3dDeviceContext::OMSetBlendState(BlendState* state, const float blendFactor[4], std::uint32_t sampleMask) {
    Keep(m_blendState, state);
    m_context->OMSetBlendState(NativeOf<D3dBlendState>(state), blendFactor, sampleMask);
}

void D3dDeviceContext::ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) {
    if (view != nullptr && rgba != nullptr) {
        m_context->ClearRenderTargetView(NativeOf<D3dRenderTargetView>(view), rgba);
    }
}

void D3dDeviceContext::ClearDepthStencilView(DepthStencilView* view, std::uint32_t clearFlags, float depth,
                                             std::uint8_t stencil) {
    if (view != nullptr) {
        m_context->ClearDepthStencilView(NativeOf<D3dDepthStencilView>(view), clearFlags, depth, stencil);
    }
}

Result D3dDeviceContext::Map(Resource* resource, std::uint32_t subresource, MapType type, std::uint32_t flags,
                             MappedSubresource* mapped) {
    if (resource == nullptr || mapped == nullptr) {
        return kInvalidArg;
    }
    ID3D11Resource* native = NativeResource(resource);
    // Keyed by resource and subresource, so two subresources of one texture can be mapped at the
    // same time, while mapping the same one twice is refused before the native context sees it.
    const MappedKey key{native, subresource};
    if (std::find(m_mapped.begin(), m_mapped.end(), key) != m_mapped.end()) {
        *mapped = MappedSubresource{};
        return kInvalidArg;
    }
    D3D11_MAPPED_SUBRESOURCE memory{};
    const HRESULT hr = m_context->Map(native, subresource, static_cast<D3D11_MAP>(type), flags, &memory);
    if (FAILED(hr)) {
        *mapped = MappedSubresource{};
        return FromHresult(hr);
    }
    // Recorded only after success, so a failed map leaves nothing for Unmap to find.
    m_mapped.push_back(key);
    *mapped = MappedSubresource{memory.pData, memory.RowPitch, memory.DepthPitch};
    return kOk;
}

void D3dDeviceContext::Unmap(Resource* resource, std::uint32_t subresource) {
    if (resource == nullptr) {
        return;
    }
    const MappedKey key{NativeResource(resource), subresource};
    const auto mapped = std::find(m_mapped.begin(), m_mapped.end(), key);
    if (mapped == m_mapped.end()) {
        return;
    }
    // Order does not matter: the last entry fills the gap, and the storage is kept for the next map.
    *mapped = m_mapped.back();
    // For entries A, B, C, unmapping A leaves C, B; a single entry is just assigned to itself. The
    // native call uses the local key, since the list entry is overwritten by then.
    m_mapped.pop_back();
    m_context->Unmap(key.first, subresource);
}

void D3dDeviceContext::UpdateSubresource(Resource* resource, std::uint32_t subresource, const Box* box,
                                         const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch) {
    if (resource == nullptr || data == nullptr) {
        return;
    }
    D3D11_BOX nativeBox{};
    if (box != nullptr) {
        // The far edges are exclusive: left 4 and right 4 is empty, left 4 and right 5 is one
        // texel wide. Reversed edges count as empty too.
        if (box->left >= box->right || box->top >= box->bottom || box->front >= box->back) {
            return; // an empty box writes nothing
        }
        nativeBox = D3D11_BOX{box->left, box->top, box->front, box->right, box->bottom, box->back};
    }
    // A null box means the whole subresource, so it must be passed on as null and not as the
    // zeroed nativeBox, which would be empty.
    m_context->UpdateSubresource(NativeResource(resource), subresource, box != nullptr ? &nativeBox : nullptr, data,
                                 rowPitch, depthPitch);
}

void D3dDeviceContext::GenerateMips(ShaderResourceView* view) {
    if (view != nullptr) {
        m_context->GenerateMips(NativeOf<D3dShaderResourceView>(view));
    }
}

void D3dDeviceContext::Draw(std::uint32_t vertexCount, std::uint32_t startVertex) {
    m_context->Draw(vertexCount, startVertex);
}

void D3dDeviceContext::DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) {
    m_context->DrawIndexed(indexCount, startIndex, baseVertex);
}

void D3dDeviceContext::ClearState() {
    // The native context lets go of its bindings before the kept references are dropped. Without
    // the second step the getters would still hand out objects that are no longer bound.
    // Subresources mapped at this point stay in the list and still need their Unmap.
    m_context->ClearState();
    ReleaseBindings();
}

} // namespace gpu::d3d11

// Backend gpu/d3d11 (Windows): the graphics layer on Direct3D 11 and DXGI, which its interface is
// modelled on, so most calls are passed straight through to wrapped native objects. Shaders are
// compiled by the platform's own HLSL compiler (D3DCompile, d3dcompiler_47): none of the shared
// shader_* files (glslang, SPIR-V, SPIRV-Cross) is built here.
#include "gpu/d3d11/d3d11_context.h"
#include "gpu/d3d11/d3d11_descriptions.h"

#include <dxgi.h>

#include <vector>

namespace gpu::d3d11 {
namespace {

// Hands a native object to the caller in a wrapper, or passes the failure on.
template <typename WrapperType, typename Interface, typename Native, typename... Extra>
Result Deliver(HRESULT hr, Native* native, Interface** out, Extra&&... extra) {
    // Takes over the caller's reference to the native object: the wrapper holds it on success, and
    // it is released on failure. A call that succeeds without giving an object counts as kFail. On
    // failure the output is not written, which is why the create methods set it to null
    // beforehand.
    if (FAILED(hr) || native == nullptr) {
        ReleaseNative(native);
        return FAILED(hr) ? FromHresult(hr) : kFail;
    }
    *out = new WrapperType(native, std::forward<Extra>(extra)...);
    return kOk;
}

// Falls back to "Direct3D 11" unless every step of the chain succeeds. Each step needs the pointer
// from the one before it, so the order of the conditions matters.
std::string AdapterName(ID3D11Device* device) {
    IDXGIDevice* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    DXGI_ADAPTER_DESC desc{};
    std::string name = "Direct3D 11";
    if (SUCCEEDED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice))) &&
        SUCCEEDED(dxgiDevice->GetAdapter(&adapter)) && SUCCEEDED(adapter->GetDesc(&desc))) {
        name.clear();
        for (const WCHAR* c = desc.Description; *c != 0; ++c) {
            // The description is UTF-16 and the name is kept to ASCII. Each unit from 0x80 up
            // becomes one question mark, so a character stored as a surrogate pair becomes two.
            name += *c < 0x80 ? static_cast<char>(*c) : '?';
        }
    }
    // Reached on failure too, when one or both pointers may still be null.
    ReleaseNative(adapter);
    ReleaseNative(dxgiDevice);
    return name;
}

} // namespace

// Collects the capabilities the texture's dimension and bind flags call for, then compares them
// with what the device reports for the format. Expects a completed description. Being sampled in a
// shader is not asked about.
bool D3dDevice::SupportsFormat(const TextureDesc& desc) const {
    UINT support = 0;
    if (desc.format == Format::Unknown ||
        FAILED(m_device->CheckFormatSupport(static_cast<DXGI_FORMAT>(desc.format), &support))) {
        return false;
    }
    UINT needed = 0;
    switch (desc.dimension) {
    case TextureDimension::Texture1D: needed = D3D11_FORMAT_SUPPORT_TEXTURE1D; break;
    case TextureDimension::Texture2D:
        needed = (desc.miscFlags & kMiscTextureCube) != 0 ? D3D11_FORMAT_SUPPORT_TEXTURECUBE : D3D11_FORMAT_SUPPORT_TEXTURE2D;
        break;
    case TextureDimension::Texture3D: needed = D3D11_FORMAT_SUPPORT_TEXTURE3D; break;
    }
    if ((desc.bindFlags & kBindRenderTarget) != 0) {
        needed |= D3D11_FORMAT_SUPPORT_RENDER_TARGET;
    }
    if ((desc.bindFlags & kBindDepthStencil) != 0) {
        needed |= D3D11_FORMAT_SUPPORT_DEPTH_STENCIL;
    }
    // All needed bits must be there, not just some. A block-compressed format that is to be a 2D
    // render target has the texture bit but lacks the render target bit, so it is refused.
    return (support & needed) == needed;
}

// Takes over one reference to each of the two native objects. The name is read through the
// parameter and not the member, so it does not depend on the order in which members are
// initialized.
D3dDevice::D3dDevice(ID3D11Device* device, ID3D11DeviceContext* context)
    : m_device(device), m_context(new D3dDeviceContext(context)), m_rendererName(AdapterName(device)) {}

D3dDevice::~D3dDevice() {
    // Drops only the device's own reference to the context wrapper; GetImmediateContext may have
    // given out others.
    m_context->Release();
    ReleaseNative(m_device);
}

// Adds no reference, so the pointer must not be released by the caller.
ID3D11DeviceContext* D3dDevice::NativeContext() const { return m_context->Native(); }

Result D3dDevice::CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer) {
    if (buffer == nullptr) {
        return kPointer;
    }
    *buffer = nullptr;
    // Initial data is optional, but once given it must point at something. The output is already
    // null here, so a refused call leaves no stale pointer behind.
    if (!IsValid(desc, initialData != nullptr) || (initialData != nullptr && initialData->data == nullptr)) {
        return kInvalidArg;
    }
    const D3D11_BUFFER_DESC native = ToNative(desc);
    D3D11_SUBRESOURCE_DATA data{};
    if (initialData != nullptr) {
        data = D3D11_SUBRESOURCE_DATA{initialData->data, initialData->rowPitch, initialData->slicePitch};
    }
    ID3D11Buffer* created = nullptr;
    const HRESULT hr = m_device->CreateBuffer(&native, initialData != nullptr ? &data : nullptr, &created);
    return Deliver<D3dBuffer>(hr, created, buffer, desc);
}

Result D3dDevice::CreateTexture(const TextureDesc& desc, const SubresourceData* initialData, Texture** texture) {
    if (texture == nullptr) {
        return kPointer;
    }
    *texture = nullptr;
    // The completed copy is used from here on, also for the wrapper, so that views made later work
    // from the final values and not the caller's request.
    TextureDesc complete = desc;
    if (!CompleteTextureDesc(complete, initialData != nullptr)) {
        return kInvalidArg;
    }
    if (!SupportsFormat(complete)) {
        return kNotSupported;
    }
    std::vector<D3D11_SUBRESOURCE_DATA> data;
    if (initialData != nullptr) {
        // One entry per subresource, which the caller must supply in full: an array of 3 slices
        // with 4 mips needs 12, a volume with 4 mips needs 4. Direct3D expects all mips of the
        // first slice, then those of the next.
        const std::uint32_t count = complete.mipLevels * (complete.dimension == TextureDimension::Texture3D ? 1 : complete.arraySize);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (initialData[i].data == nullptr) {
                return kInvalidArg;
            }
            data.push_back(D3D11_SUBRESOURCE_DATA{initialData[i].data, initialData[i].rowPitch, initialData[i].slicePitch});
        }
    }
    // Null tells Direct3D there is no initial data. The pointer of an empty vector is not
    // guaranteed to be null, so it is not used for that.
    const D3D11_SUBRESOURCE_DATA* first = data.empty() ? nullptr : data.data();
    // Stays in place if the dimension matches no case, so that Deliver reports an invalid argument
    // instead of a success without a texture.
    HRESULT hr = E_INVALIDARG;
    ID3D11Resource* created = nullptr;
    switch (complete.dimension) {
    case TextureDimension::Texture1D: {
        const D3D11_TEXTURE1D_DESC native = ToNative1D(complete);
        // The native call needs a pointer of the exact type to write to. The result is converted
        // to the base interface afterwards, and a null stays null.
        ID3D11Texture1D* made = nullptr;
        hr = m_device->CreateTexture1D(&native, first, &made);
        created = made;
        break;
    }
    case TextureDimension::Texture2D: {
        const D3D11_TEXTURE2D_DESC native = ToNative2D(complete);
        ID3D11Texture2D* made = nullptr;
        hr = m_device->CreateTexture2D(&native, first, &made);
        created = made;
        break;
    }
    case TextureDimension::Texture3D: {
        const D3D11_TEXTURE3D_DESC native = ToNative3D(complete);
        ID3D11Texture3D* made = nullptr;
        hr = m_device->CreateTexture3D(&native, first, &made);
        created = made;
        break;
    }
    }
    return Deliver<D3dTexture>(hr, created, texture, complete);
}

Result D3dDevice::CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                           ShaderResourceView** view) {
    if (view == nullptr) {
        return kPointer;
    }
    *view = nullptr;
    // Must come before the cast below, which is valid only for a texture.
    if (resource == nullptr || resource->IsBuffer()) {
        return kInvalidArg;
    }
    const TextureDesc texture = static_cast<D3dTexture*>(resource)->GetDesc();
    ShaderResourceViewDesc complete = desc != nullptr ? *desc : WholeTextureView(texture);
    // All ones means every mip from the first one on: with 10 levels and a first mip of 3, 7
    // remain. A first mip past the end gives 0, where the unsigned subtraction would wrap round.
    // Counting here also gives the wrapper the real number instead of the placeholder.
    if (complete.mipLevels == ~0u) {
        complete.mipLevels = complete.mostDetailedMip < texture.mipLevels ? texture.mipLevels - complete.mostDetailedMip : 0;
    }
    D3D11_SHADER_RESOURCE_VIEW_DESC native{};
    if (!ToNative(complete, &native)) {
        return kInvalidArg;
    }
    ID3D11ShaderResourceView* created = nullptr;
    const HRESULT hr = m_device->CreateShaderResourceView(NativeResource(resource), &native, &created);
    return Deliver<D3dShaderResourceView>(hr, created, view, resource, complete);
}

Result D3dDevice::CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc,
                                         RenderTargetView** view) {
    if (view == nullptr) {
        return kPointer;
    }
    *view = nullptr;
    if (resource == nullptr || resource->IsBuffer()) {
        return kInvalidArg;
    }
    D3D11_RENDER_TARGET_VIEW_DESC native{};
    // Without a description nothing is converted and null goes to Direct3D, which then views mip 0
    // in the resource's own format. Unlike for shader resource views, no default is built here.
    if (desc != nullptr && !ToNative(*desc, &native)) {
        return kInvalidArg;
    }
    ID3D11RenderTargetView* created = nullptr;
    const HRESULT hr =
        m_device->CreateRenderTargetView(NativeResource(resource), desc != nullptr ? &native : nullptr, &created);
    return Deliver<D3dRenderTargetView>(hr, created, view);
}

Result D3dDevice::CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc,
                                         DepthStencilView** view) {
    if (view == nullptr) {
        return kPointer;
    }
    *view = nullptr;
    if (resource == nullptr || resource->IsBuffer()) {
        return kInvalidArg;
    }
    D3D11_DEPTH_STENCIL_VIEW_DESC native{};
    if (desc != nullptr && !ToNative(*desc, &native)) {
        return kInvalidArg;
    }
    ID3D11DepthStencilView* created = nullptr;
    // The default view takes the texture's format, so a texture of a typeless format needs a
    // description that names a depth format.
    const HRESULT hr =
        m_device->CreateDepthStencilView(NativeResource(resource), desc != nullptr ? &native : nullptr, &created);
    return Deliver<D3dDepthStencilView>(hr, created, view);
}

Result D3dDevice::CreateSamplerState(const SamplerDesc& desc, SamplerState** state) {
    if (state == nullptr) {
        return kPointer;
    }
    *state = nullptr;
    if (!IsValid(desc)) {
        return kInvalidArg;
    }
    const D3D11_SAMPLER_DESC native = ToNative(desc);
    ID3D11SamplerState* created = nullptr;
    // Direct3D may return an existing object for an equal description, with a reference added. Two
    // wrappers can then share one native state, each holding its own reference.
    const HRESULT hr = m_device->CreateSamplerState(&native, &created);
    return Deliver<D3dSamplerState>(hr, created, state, desc);
}

Result D3dDevice::CreateBlendState(const BlendDesc& desc, BlendState** state) {
    if (state == nullptr) {
        return kPointer;
    }
    *state = nullptr;
    // Has to judge the layer's description and not the native one: the conversion turns zero
    // factors into "no blending", so a zero in an enabled target could no longer be noticed
    // afterwards.
    if (!IsValid(desc)) {
        return kInvalidArg;
    }
    const D3D11_BLEND_DESC native = ToNative(desc);
    ID3D11BlendState* created = nullptr;
    const HRESULT hr = m_device->CreateBlendState(&native, &created);
    return Deliver<D3dBlendState>(hr, created, state, desc);
}

Result D3dDevice::CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state) {
    if (state == nullptr) {
        return kPointer;
    }
    *state = nullptr;
    // Checked before the conversion, which fills in zeroed stencil faces when the stencil test is
    // off.
    if (!IsValid(desc)) {
        return kInvalidArg;
    }
    const D3D11_DEPTH_STENCIL_DESC native = ToNative(desc);
    ID3D11DepthStencilState* created = nullptr;
    const HRESULT hr = m_device->CreateDepthStencilState(&native, &created);
    return Deliver<D3dDepthStencilState>(hr, created, state, desc);
}

Result D3dDevice::CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** state) {
    if (state == nullptr) {
        return kPointer;
    }
    *state = nullptr;
    if (!IsValid(desc)) {
        return kInvalidArg;
    }
    const D3D11_RASTERIZER_DESC native = ToNative(desc);
    ID3D11RasterizerState* created = nullptr;
    const HRESULT hr = m_device->CreateRasterizerState(&native, &created);
    return Deliver<D3dRasterizerState>(hr, created, state, desc);
}

Result D3dDevice::CreateInputLayout(const InputElementDesc* elements, std::uint32_t count, const void* vertexShaderCode,
                                    std::size_t codeSize, InputLayout** layout) {
    if (layout == nullptr) {
        return kPointer;
    }
    *layout = nullptr;
    // An empty layout is allowed, and the element pointer may then be null. Direct3D takes at most
    // 32 elements. The shader code is required because Direct3D matches the elements against its
    // input signature.
    if ((elements == nullptr && count != 0) || vertexShaderCode == nullptr || codeSize == 0 ||
        count > 32) {
        return kInvalidArg;
    }
    std::vector<D3D11_INPUT_ELEMENT_DESC> natives(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const InputElementDesc& e = elements[i];
        if (e.semanticName == nullptr) {
            return kInvalidArg;
        }
        // Copies the pointer to the semantic name, not its text, so the caller's strings must stay
        // valid until the native call returns.
        natives[i] = D3D11_INPUT_ELEMENT_DESC{e.semanticName, e.semanticIndex, static_cast<DXGI_FORMAT>(e.format),
                                              e.inputSlot, e.alignedByteOffset,
                                              static_cast<D3D11_INPUT_CLASSIFICATION>(e.inputSlotClass),
                                              e.instanceDataStepRate};
    }
    ID3D11InputLayout* created = nullptr;
    const HRESULT hr = m_device->CreateInputLayout(natives.data(), count, vertexShaderCode, codeSize, &created);
    return Deliver<D3dInputLayout>(hr, created, layout);
}

// Takes compiled bytecode, not HLSL source. Only an empty input is caught here; whether the
// bytecode is good is left to Direct3D, whose error comes back through Deliver.
Result D3dDevice::CreateVertexShader(const void* code, std::size_t codeSize, VertexShader** shader) {
    if (shader == nullptr) {
        return kPointer;
    }
    *shader = nullptr;
    if (code == nullptr || codeSize == 0) {
        return kInvalidArg;
    }
    ID3D11VertexShader* created = nullptr;
    const HRESULT hr = m_device->CreateVertexShader(code, codeSize, nullptr, &created);
    return Deliver<D3dVertexShader>(hr, created, shader);
}

Result D3dDevice::CreatePixelShader(const void* code, std::size_t codeSize, PixelShader** shader) {
    if (shader == nullptr) {
        return kPointer;
    }
    *shader = nullptr;
    if (code == nullptr || codeSize == 0) {
        return kInvalidArg;
    }
    ID3D11PixelShader* created = nullptr;
    const HRESULT hr = m_device->CreatePixelShader(code, codeSize, nullptr, &created);
    return Deliver<D3dPixelShader>(hr, created, shader);
}

// A combination the device cannot do may still return success with 0 levels, so callers must look
// at the count as well as the result. A failed call gives 0 too.
Result D3dDevice::CheckMultisampleQualityLevels(Format format, std::uint32_t sampleCount, std::uint32_t* levels) {
    if (levels == nullptr) {
        return kPointer;
    }
    UINT native = 0;
    const HRESULT hr = m_device->CheckMultisampleQualityLevels(static_cast<DXGI_FORMAT>(format), sampleCount, &native);
    *levels = SUCCEEDED(hr) ? native : 0;
    return FromHresult(hr);
}

FeatureLevel D3dDevice::GetFeatureLevel() const { return static_cast<FeatureLevel>(m_device->GetFeatureLevel()); }

// The caller gets a reference of its own and must release it. A null argument is ignored, as there
// is no result to report it with.
void D3dDevice::GetImmediateContext(DeviceContext** context) {
    if (context != nullptr) {
        m_context->AddRef();
        *context = m_context;
    }
}

} // namespace gpu::d3d11

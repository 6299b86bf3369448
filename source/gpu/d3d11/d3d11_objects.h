/*
 * Pairs the layer's abstract interfaces with the native Direct3D 11 objects behind them. Wrapper
 * supplies the ownership, and the classes derived from it add what their interface must answer,
 * mostly a stored copy of the description. NativeResource and NativeOf lead back from an interface
 * pointer to the native object by unchecked casts, so they accept only objects made by this layer.
 * D3dDevice creates the wrappers.
 */
#pragma once

#include "gpu/device.h"

#include <d3d11.h>

#include <string>

// The graphics layer's objects over Direct3D 11. Each wrapper holds one reference to its native
// object; native objects keep their device alive themselves, so wrappers may go in any order.
namespace gpu::d3d11 {

// Releases a native object and clears the pointer; safe on null.
template <typename T>
void ReleaseNative(T*& object) {
    // Clearing the pointer through the reference makes a second call on the same variable do
    // nothing.
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Implements Interface on top of one native object and gives that object's reference back when
// destroyed.
template <typename Interface, typename Native>
class Wrapper : public Interface {
public:
    // No AddRef here: the reference that came with the native object passes to the wrapper, and
    // the code that made it must not release it again.
    explicit Wrapper(Native* native) : m_native(native) {}
    ~Wrapper() override { ReleaseNative(m_native); }
    // Lends the pointer without adding a reference, so it is good only while something else keeps
    // the native object alive.
    Native* Get() const { return m_native; }

protected:
    Native* m_native;
};

class D3dBuffer final : public Wrapper<Buffer, ID3D11Buffer> {
public:
    D3dBuffer(ID3D11Buffer* native, const BufferDesc& desc) : Wrapper(native), m_desc(desc) {}
    // This answer, with D3dTexture's opposite one, decides which class NativeResource casts to.
    // Changing either would make that cast wrong.
    bool IsBuffer() const override { return true; }
    BufferDesc GetDesc() const override { return m_desc; }

private:
    BufferDesc m_desc;
};

// Holds the native texture as the base ID3D11Resource, so one class serves 1D, 2D and 3D textures.
class D3dTexture final : public Wrapper<Texture, ID3D11Resource> {
public:
    D3dTexture(ID3D11Resource* native, const TextureDesc& desc) : Wrapper(native), m_desc(desc) {}
    bool IsBuffer() const override { return false; }
    TextureDesc GetDesc() const override { return m_desc; }

private:
    TextureDesc m_desc;
};

// The native resource behind any resource of this layer.
inline ID3D11Resource* NativeResource(Resource* resource) {
    if (resource == nullptr) {
        return nullptr;
    }
    // Buffer and texture wrappers share no native base class, so the object must be cast to its
    // exact class before Get can be called.
    if (resource->IsBuffer()) {
        return static_cast<D3dBuffer*>(resource)->Get();
    }
    return static_cast<D3dTexture*>(resource)->Get();
}

// Besides the native view, this keeps the wrapper of the viewed resource alive, since the native
// view holds only the native resource.
class D3dShaderResourceView final : public Wrapper<ShaderResourceView, ID3D11ShaderResourceView> {
public:
    D3dShaderResourceView(ID3D11ShaderResourceView* native, Resource* resource, const ShaderResourceViewDesc& desc)
        : Wrapper(native), m_resource(resource), m_desc(desc) {
        m_resource->AddRef();
    }
    // Runs before the base destructor, so the resource wrapper's reference goes first and the
    // native view's after it. The native view keeps the native resource alive in between.
    ~D3dShaderResourceView() override { m_resource->Release(); }
    ShaderResourceViewDesc GetDesc() const override { return m_desc; }
    // The caller gets an added reference and must release it. The output pointer must not be null.
    void GetResource(Resource** resource) override {
        m_resource->AddRef();
        *resource = m_resource;
    }

private:
    Resource* m_resource;
    ShaderResourceViewDesc m_desc;
};

// Keeps neither a description nor the resource's wrapper; the native view itself holds the native
// resource.
class D3dRenderTargetView final : public Wrapper<RenderTargetView, ID3D11RenderTargetView> {
public:
    using Wrapper::Wrapper;
};

class D3dDepthStencilView final : public Wrapper<DepthStencilView, ID3D11DepthStencilView> {
public:
    using Wrapper::Wrapper;
};

// One template for the four state objects, which differ only in interface, native type and
// description.
template <typename Interface, typename Native, typename Desc>
class DescribedState final : public Wrapper<Interface, Native> {
public:
    // The base is named with its arguments because it depends on the template parameters, and its
    // short name is not found in such a class.
    DescribedState(Native* native, const Desc& desc) : Wrapper<Interface, Native>(native), m_desc(desc) {}
    Desc GetDesc() const override { return m_desc; }

private:
    Desc m_desc;
};

using D3dSamplerState = DescribedState<SamplerState, ID3D11SamplerState, SamplerDesc>;
using D3dBlendState = DescribedState<BlendState, ID3D11BlendState, BlendDesc>;
using D3dDepthStencilState = DescribedState<DepthStencilState, ID3D11DepthStencilState, DepthStencilDesc>;
using D3dRasterizerState = DescribedState<RasterizerState, ID3D11RasterizerState, RasterizerDesc>;

class D3dInputLayout final : public Wrapper<InputLayout, ID3D11InputLayout> {
public:
    using Wrapper::Wrapper;
};

class D3dVertexShader final : public Wrapper<VertexShader, ID3D11VertexShader> {
public:
    using Wrapper::Wrapper;
};

class D3dPixelShader final : public Wrapper<PixelShader, ID3D11PixelShader> {
public:
    using Wrapper::Wrapper;
};

// The native object behind a wrapper, or null for a null wrapper.
template <typename WrapperType, typename Interface>
auto NativeOf(Interface* object) -> decltype(static_cast<WrapperType*>(object)->Get()) {
    // The cast is unchecked, so WrapperType must be the class the object was really created as.
    return object == nullptr ? nullptr : static_cast<WrapperType*>(object)->Get();
}

class D3dDeviceContext;

class D3dDevice final : public Device {
public:
    // Takes over one reference to each native object.
    D3dDevice(ID3D11Device* device, ID3D11DeviceContext* context);
    ~D3dDevice() override;
    // A copy would release the same two references a second time when destroyed.
    D3dDevice(const D3dDevice&) = delete;
    D3dDevice& operator=(const D3dDevice&) = delete;

    // The create methods return kPointer for a null output and give the caller one reference to a
    // new object on success.
    Result CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer) override;
    Result CreateTexture(const TextureDesc& desc, const SubresourceData* initialData, Texture** texture) override;
    Result CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                    ShaderResourceView** view) override;
    Result CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc,
                                  RenderTargetView** view) override;
    Result CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc,
                                  DepthStencilView** view) override;
    Result CreateSamplerState(const SamplerDesc& desc, SamplerState** state) override;
    Result CreateBlendState(const BlendDesc& desc, BlendState** state) override;
    Result CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state) override;
    Result CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** state) override;
    Result CreateInputLayout(const InputElementDesc* elements, std::uint32_t count, const void* vertexShaderCode,
                             std::size_t codeSize, InputLayout** layout) override;
    Result CreateVertexShader(const void* code, std::size_t codeSize, VertexShader** shader) override;
    Result CreatePixelShader(const void* code, std::size_t codeSize, PixelShader** shader) override;
    Result CheckMultisampleQualityLevels(Format format, std::uint32_t sampleCount, std::uint32_t* levels) override;
    FeatureLevel GetFeatureLevel() const override;
    void GetImmediateContext(DeviceContext** context) override;
    // The text belongs to the device, so the pointer must not outlive it.
    const char* GetRendererName() const override { return m_rendererName.c_str(); }

    // Lent without an added reference, as is the native context below.
    ID3D11Device* Native() const { return m_device; }
    ID3D11DeviceContext* NativeContext() const;

private:
    // Whether the device can make a texture of this format, kind and binding.
    bool SupportsFormat(const TextureDesc& desc) const;

    ID3D11Device* m_device;
    D3dDeviceContext* m_context;
    std::string m_rendererName;
};

// A Direct3D result as this layer's result: the codes are the same numbers.
inline Result FromHresult(HRESULT hr) { return static_cast<Result>(hr); }

} // namespace gpu::d3d11

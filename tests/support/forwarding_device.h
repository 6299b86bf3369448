/*
 * Implements gpu::Device by passing each call, with its arguments and its result unchanged, to a
 * device given at construction. A derived class overrides single methods and leaves the rest to
 * the real device. What the calls return are the real device's own objects, not wrapped ones, so
 * an override sees only the calls made through this wrapper.
 */
#pragma once

#include "gpu/device.h"

#include <cstddef>
#include <cstdint>

namespace test_support {

// A device that hands every call to a real one. Tests derive from it and override the one or two
// calls they want to refuse, count or answer otherwise.
class ForwardingDevice : public gpu::Device {
public:
    // Takes a reference of its own, so the caller may drop its reference while the wrapper lives.
    // The pointer must not be null, as it is used at once.
    explicit ForwardingDevice(gpu::Device* device) : m_device(device) { m_device->AddRef(); }
    ~ForwardingDevice() override { m_device->Release(); }

    // An override that refuses some calls can return an error for those and call
    // ForwardingDevice::CreateBuffer for the others.
    gpu::Result CreateBuffer(const gpu::BufferDesc& d, const gpu::SubresourceData* i, gpu::Buffer** b) override {
        return m_device->CreateBuffer(d, i, b);
    }
    gpu::Result CreateTexture(const gpu::TextureDesc& d, const gpu::SubresourceData* i, gpu::Texture** t) override {
        return m_device->CreateTexture(d, i, t);
    }
    gpu::Result CreateShaderResourceView(gpu::Resource* r, const gpu::ShaderResourceViewDesc* d,
                                         gpu::ShaderResourceView** v) override {
        return m_device->CreateShaderResourceView(r, d, v);
    }
    gpu::Result CreateRenderTargetView(gpu::Resource* r, const gpu::RenderTargetViewDesc* d,
                                       gpu::RenderTargetView** v) override {
        return m_device->CreateRenderTargetView(r, d, v);
    }
    gpu::Result CreateDepthStencilView(gpu::Resource* r, const gpu::DepthStencilViewDesc* d,
                                       gpu::DepthStencilView** v) override {
        return m_device->CreateDepthStencilView(r, d, v);
    }
    gpu::Result CreateSamplerState(const gpu::SamplerDesc& d, gpu::SamplerState** s) override {
        return m_device->CreateSamplerState(d, s);
    }
    gpu::Result CreateBlendState(const gpu::BlendDesc& d, gpu::BlendState** s) override {
        return m_device->CreateBlendState(d, s);
    }
    gpu::Result CreateDepthStencilState(const gpu::DepthStencilDesc& d, gpu::DepthStencilState** s) override {
        return m_device->CreateDepthStencilState(d, s);
    }
    gpu::Result CreateRasterizerState(const gpu::RasterizerDesc& d, gpu::RasterizerState** s) override {
        return m_device->CreateRasterizerState(d, s);
    }
    gpu::Result CreateInputLayout(const gpu::InputElementDesc* e, std::uint32_t n, const void* c, std::size_t s,
                                  gpu::InputLayout** l) override {
        return m_device->CreateInputLayout(e, n, c, s, l);
    }
    gpu::Result CreateVertexShader(const void* c, std::size_t s, gpu::VertexShader** v) override {
        return m_device->CreateVertexShader(c, s, v);
    }
    gpu::Result CreatePixelShader(const void* c, std::size_t s, gpu::PixelShader** p) override {
        return m_device->CreatePixelShader(c, s, p);
    }
    // The answer has two parts, the returned result and the number written through the last
    // pointer; an override that answers for itself has to supply both.
    gpu::Result CheckMultisampleQualityLevels(gpu::Format f, std::uint32_t n, std::uint32_t* l) override {
        return m_device->CheckMultisampleQualityLevels(f, n, l);
    }
    gpu::FeatureLevel GetFeatureLevel() const override { return m_device->GetFeatureLevel(); }
    // Hands out the real context, so drawing done on it does not come back through this class.
    void GetImmediateContext(gpu::DeviceContext** c) override { m_device->GetImmediateContext(c); }
    const char* GetRendererName() const override { return m_device->GetRendererName(); }

private:
    // Set once and held until destruction. It is private, so derived classes reach the real device
    // through the base version of a method.
    gpu::Device* m_device;
};

} // namespace test_support

/*
 * Lets a test drive creation code into its failure paths at a chosen point, with a working device
 * behind it. The creation calls named by the enumeration first pass through one counting check,
 * which either lets them go on to the real device or makes them return an error. The remaining
 * calls are forwarded uncounted. Objects that do get created come from the real device, so they
 * can be used with its context.
 */
#pragma once

#include "gpu/device.h"

#include <cstdint>

namespace render_test {

// The creation calls a FailingDevice can be told to refuse.
enum class Creation { Buffer, Sampler, DepthStencilState, RasterizerState, InputLayout, VertexShader, PixelShader };

// A device that refuses the n-th call (counting from 1) of one kind of creation, as a device out
// of memory would, and counts every call. Everything else goes to the real device.
class FailingDevice final : public gpu::Device {
public:
    FailingDevice(gpu::Device* device, Creation kind, int failingCall) :
        m_device(device), m_kind(kind), m_failingCall(failingCall) {
        // The wrapper holds its own reference for its whole life, so the real device stays alive
        // until the destructor gives that reference back.
        m_device->AddRef();
    }
    ~FailingDevice() override { m_device->Release(); }

    // Refused calls are included, since the count goes up before the decision is made.
    int Calls(Creation kind) const { return m_calls[static_cast<int>(kind)]; }

    // On a refusal the real device is not reached and the output pointer is left untouched, so the
    // caller sees whatever it stored there beforehand.
    gpu::Result CreateBuffer(const gpu::BufferDesc& d, const gpu::SubresourceData* i, gpu::Buffer** b) override {
        return Refuse(Creation::Buffer) ? gpu::kOutOfMemory : m_device->CreateBuffer(d, i, b);
    }
    gpu::Result CreateSamplerState(const gpu::SamplerDesc& d, gpu::SamplerState** s) override {
        return Refuse(Creation::Sampler) ? gpu::kOutOfMemory : m_device->CreateSamplerState(d, s);
    }
    gpu::Result CreateDepthStencilState(const gpu::DepthStencilDesc& d, gpu::DepthStencilState** s) override {
        return Refuse(Creation::DepthStencilState) ? gpu::kOutOfMemory : m_device->CreateDepthStencilState(d, s);
    }
    gpu::Result CreateRasterizerState(const gpu::RasterizerDesc& d, gpu::RasterizerState** s) override {
        return Refuse(Creation::RasterizerState) ? gpu::kOutOfMemory : m_device->CreateRasterizerState(d, s);
    }
    // The layout and the two shaders fail with an invalid-argument code where the buffers and
    // states report lack of memory.
    gpu::Result CreateInputLayout(const gpu::InputElementDesc* e, std::uint32_t n, const void* c, std::size_t s,
                                  gpu::InputLayout** l) override {
        return Refuse(Creation::InputLayout) ? gpu::kInvalidArg : m_device->CreateInputLayout(e, n, c, s, l);
    }
    gpu::Result CreateVertexShader(const void* c, std::size_t s, gpu::VertexShader** v) override {
        return Refuse(Creation::VertexShader) ? gpu::kInvalidArg : m_device->CreateVertexShader(c, s, v);
    }
    gpu::Result CreatePixelShader(const void* c, std::size_t s, gpu::PixelShader** p) override {
        return Refuse(Creation::PixelShader) ? gpu::kInvalidArg : m_device->CreatePixelShader(c, s, p);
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
    gpu::Result CreateBlendState(const gpu::BlendDesc& d, gpu::BlendState** s) override {
        return m_device->CreateBlendState(d, s);
    }
    gpu::Result CheckMultisampleQualityLevels(gpu::Format f, std::uint32_t n, std::uint32_t* l) override {
        return m_device->CheckMultisampleQualityLevels(f, n, l);
    }
    gpu::FeatureLevel GetFeatureLevel() const override { return m_device->GetFeatureLevel(); }
    // The caller gets the real device's context, so drawing does not go through this class.
    void GetImmediateContext(gpu::DeviceContext** c) override { m_device->GetImmediateContext(c); }
    const char* GetRendererName() const override { return m_device->GetRendererName(); }

private:
    // The count goes up for every kind, but only the chosen kind can be refused, and only once:
    // with Buffer and 2, the first buffer is made, the second refused and the third made again. A
    // failing call of 0 refuses nothing, because the first call is already number 1.
    bool Refuse(Creation kind) {
        const int call = ++m_calls[static_cast<int>(kind)];
        return kind == m_kind && call == m_failingCall;
    }

    gpu::Device* m_device;
    Creation m_kind;
    int m_failingCall;
    // One counter for each enumerator of Creation, indexed by its value. A new enumerator needs a
    // larger array here.
    int m_calls[7] = {};
};

} // namespace render_test

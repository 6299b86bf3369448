/*
 * Lets a test make one chosen creation call fail while the rest of the device keeps working. Each
 * overridden call asks Refuse, which counts it under its kind and compares kind and number with
 * the pair given to the constructor. A refused call returns an error code without reaching the
 * real device; the others go on through ForwardingDevice.
 */
#pragma once

#include "support/forwarding_device.h"

#include <cstdint>

namespace render_test {

// The creation calls a FailingDevice can be told to refuse.
enum class Creation { Buffer, Sampler, DepthStencilState, RasterizerState, InputLayout, VertexShader, PixelShader };

// A device that refuses the n-th call (counting from 1) of one kind of creation, as a device out
// of memory would, and counts every such call. Everything else goes to the real device.
class FailingDevice final : public test_support::ForwardingDevice {
public:
    // Counting starts at 1, so a failingCall of 0 refuses nothing and leaves a device that merely
    // counts.
    FailingDevice(gpu::Device* device, Creation kind, int failingCall) :
        ForwardingDevice(device), m_kind(kind), m_failingCall(failingCall) {}

    int Calls(Creation kind) const { return m_calls[static_cast<int>(kind)]; }

    gpu::Result CreateBuffer(const gpu::BufferDesc& d, const gpu::SubresourceData* i, gpu::Buffer** b) override {
        // A refused call does not write to the output pointer, which keeps whatever the caller had
        // in it.
        return Refuse(Creation::Buffer) ? gpu::kOutOfMemory : ForwardingDevice::CreateBuffer(d, i, b);
    }
    gpu::Result CreateSamplerState(const gpu::SamplerDesc& d, gpu::SamplerState** s) override {
        return Refuse(Creation::Sampler) ? gpu::kOutOfMemory : ForwardingDevice::CreateSamplerState(d, s);
    }
    gpu::Result CreateDepthStencilState(const gpu::DepthStencilDesc& d, gpu::DepthStencilState** s) override {
        return Refuse(Creation::DepthStencilState) ? gpu::kOutOfMemory : ForwardingDevice::CreateDepthStencilState(d, s);
    }
    gpu::Result CreateRasterizerState(const gpu::RasterizerDesc& d, gpu::RasterizerState** s) override {
        return Refuse(Creation::RasterizerState) ? gpu::kOutOfMemory : ForwardingDevice::CreateRasterizerState(d, s);
    }
    gpu::Result CreateInputLayout(const gpu::InputElementDesc* e, std::uint32_t n, const void* c, std::size_t s,
                                  gpu::InputLayout** l) override {
        return Refuse(Creation::InputLayout) ? gpu::kInvalidArg : ForwardingDevice::CreateInputLayout(e, n, c, s, l);
    }
    gpu::Result CreateVertexShader(const void* c, std::size_t s, gpu::VertexShader** v) override {
        return Refuse(Creation::VertexShader) ? gpu::kInvalidArg : ForwardingDevice::CreateVertexShader(c, s, v);
    }
    gpu::Result CreatePixelShader(const void* c, std::size_t s, gpu::PixelShader** p) override {
        return Refuse(Creation::PixelShader) ? gpu::kInvalidArg : ForwardingDevice::CreatePixelShader(c, s, p);
    }

private:
    bool Refuse(Creation kind) {
        // Counted before the decision, so a refused call is included. With Buffer and 2, the first
        // CreateBuffer passes, the second is refused and the third passes again.
        const int call = ++m_calls[static_cast<int>(kind)];
        return kind == m_kind && call == m_failingCall;
    }

    Creation m_kind;
    int m_failingCall;
    // Indexed by the enumerator's number, so a kind added to Creation needs a longer array.
    int m_calls[7] = {};
};

} // namespace render_test

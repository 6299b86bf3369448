/*
 * Declares the OpenGL device, which creates objects on one shared core and owns a reference to a
 * single immediate context made along with it.
 */
#pragma once

#include "gpu/device.h"
#include "gpu/gl/gl_context.h"

namespace gpu {

class GlDevice final : public Device {
public:
    explicit GlDevice(GlCore* core);
    ~GlDevice() override;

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
    // A fixed answer that does not depend on what the context reports.
    FeatureLevel GetFeatureLevel() const override { return FeatureLevel::Level11_0; }
    void GetImmediateContext(DeviceContext** context) override;
    // The pointer refers to a string inside the core, so it must not be used once the core is
    // gone.
    const char* GetRendererName() const override { return m_core->RendererName().c_str(); }

    // Lends the core without adding a reference; code that keeps it longer than the device needs a
    // CoreRef of its own.
    GlCore* Core() const { return m_core.Get(); }

private:
    // Keeps the core alive until after the destructor body has released the context.
    CoreRef m_core;
    // A raw pointer that owns one reference, taken at construction and released in the destructor.
    GlDeviceContext* m_context;
};

} // namespace gpu

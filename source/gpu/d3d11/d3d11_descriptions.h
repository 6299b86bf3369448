#pragma once

#include "gpu/description_rules.h"

#include <d3d11.h>

// This layer's descriptions as Direct3D 11 ones. Most enumerations share Direct3D's numbers and
// pass as they are; where they differ (depth-stencil view dimensions, bools) they are translated.
namespace gpu::d3d11 {

// What Direct3D refuses by its own rules, checked here whatever the driver does (Wine, for one,
// accepts more): false for a description this layer refuses.
bool IsValid(const SamplerDesc& desc);
bool IsValid(const BlendDesc& desc);
bool IsValid(const DepthStencilDesc& desc);
bool IsValid(const RasterizerDesc& desc);

D3D11_BUFFER_DESC ToNative(const BufferDesc& desc);

D3D11_TEXTURE1D_DESC ToNative1D(const TextureDesc& desc);
D3D11_TEXTURE2D_DESC ToNative2D(const TextureDesc& desc);
D3D11_TEXTURE3D_DESC ToNative3D(const TextureDesc& desc);

// The view of a whole texture in its own format.
ShaderResourceViewDesc WholeTextureView(const TextureDesc& texture);
bool ToNative(const ShaderResourceViewDesc& desc, D3D11_SHADER_RESOURCE_VIEW_DESC* native);
bool ToNative(const RenderTargetViewDesc& desc, D3D11_RENDER_TARGET_VIEW_DESC* native);
bool ToNative(const DepthStencilViewDesc& desc, D3D11_DEPTH_STENCIL_VIEW_DESC* native);

D3D11_SAMPLER_DESC ToNative(const SamplerDesc& desc);
D3D11_BLEND_DESC ToNative(const BlendDesc& desc);
D3D11_DEPTH_STENCIL_DESC ToNative(const DepthStencilDesc& desc);
D3D11_RASTERIZER_DESC ToNative(const RasterizerDesc& desc);

} // namespace gpu::d3d11

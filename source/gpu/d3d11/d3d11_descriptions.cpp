/*
 * Turns the layer's descriptions into Direct3D 11 structures in two steps. The IsValid functions
 * judge a description first, and the ToNative functions then copy it field by field, casting
 * enumerations by number. The two steps depend on each other: IsValid lets a zero pass in a part
 * that is switched off, and the blend and depth-stencil conversions replace such a zero with a
 * neutral value Direct3D takes. View conversions have no separate check and report an unsupported
 * dimension by returning false. Nothing here keeps state or calls the device.
 */
#include "gpu/d3d11/d3d11_descriptions.h"

#include "gpu/description_rules.h"

#include <algorithm>
#include <iterator>

namespace gpu::d3d11 {
namespace {

// The initializer is positional, so the order must stay that of the native structure: fail, depth
// fail, pass, function.
D3D11_DEPTH_STENCILOP_DESC ToNative(const DepthStencilOpDesc& op) {
    return D3D11_DEPTH_STENCILOP_DESC{
        static_cast<D3D11_STENCIL_OP>(op.stencilFailOp), static_cast<D3D11_STENCIL_OP>(op.stencilDepthFailOp),
        static_cast<D3D11_STENCIL_OP>(op.stencilPassOp), static_cast<D3D11_COMPARISON_FUNC>(op.stencilFunc)};
}

// With the stencil test off Direct3D still checks the face operations: zero ones become "keep" and
// "always", which mean the same.
D3D11_DEPTH_STENCILOP_DESC ToNativeOrNeutral(const DepthStencilOpDesc& op, bool stencilEnable) {
    D3D11_DEPTH_STENCILOP_DESC native = ToNative(op);
    if (!stencilEnable) {
        // Only zero is replaced. A value the caller did set stays as it is, even though the
        // disabled test does not use it.
        auto keep = [](D3D11_STENCIL_OP& value) {
            if (value == 0) {
                value = D3D11_STENCIL_OP_KEEP;
            }
        };
        keep(native.StencilFailOp);
        keep(native.StencilDepthFailOp);
        keep(native.StencilPassOp);
        if (native.StencilFunc == 0) {
            native.StencilFunc = D3D11_COMPARISON_ALWAYS;
        }
    }
    return native;
}

// Both ends are included. The cast to unsigned makes a negative number huge, so it fails the upper
// bound: -1 becomes 4294967295.
template <typename Enum>
bool InRange(Enum value, std::uint32_t first, std::uint32_t last) {
    const auto number = static_cast<std::uint32_t>(value);
    return number >= first && number <= last;
}

// Direct3D's factor numbers skip 12 and 13, hence two ranges. Its dual-source factors, 16 to 19,
// are refused here.
bool IsBlendFactor(BlendFactor factor) {
    return InRange(factor, 1, 11) || InRange(factor, 14, 15);
}

// Zero is no valid operation, so a face left zeroed fails. The caller therefore asks only when the
// stencil test is on.
bool IsValid(const DepthStencilOpDesc& op) {
    return InRange(op.stencilFailOp, 1, 8) && InRange(op.stencilDepthFailOp, 1, 8) && InRange(op.stencilPassOp, 1, 8) &&
           InRange(op.stencilFunc, 1, 8);
}

} // namespace

// Filter numbers are bit patterns with gaps between them, so they are looked up in a list and not
// tested as a range. A filter missing from the list, such as a comparison filter, is refused. The
// comparison function must be in range whatever the filter, as the conversion has no neutral value
// for it.
bool IsValid(const SamplerDesc& d) {
    static constexpr Filter kFilters[] = {Filter::MinMagMipPoint, Filter::MinMagPointMipLinear,
                                          Filter::MinPointMagLinearMipPoint, Filter::MinPointMagMipLinear,
                                          Filter::MinLinearMagMipPoint, Filter::MinLinearMagPointMipLinear,
                                          Filter::MinMagLinearMipPoint, Filter::MinMagMipLinear, Filter::Anisotropic};
    return std::find(std::begin(kFilters), std::end(kFilters), d.filter) != std::end(kFilters) &&
           HasValidRanges(d) && InRange(d.comparisonFunc, 1, 8);
}

// A target with blending off is skipped, so its factors and operations may be zero. With
// independent blending off the loop ends after the first target: a bad factor in target 1 then
// does not matter, but the same factor is refused once independentBlendEnable is set.
bool IsValid(const BlendDesc& d) {
    for (const RenderTargetBlendDesc& t : d.renderTarget) {
        if (t.blendEnable && !(IsBlendFactor(t.srcBlend) && IsBlendFactor(t.destBlend) && InRange(t.blendOp, 1, 5) &&
                               IsBlendFactor(t.srcBlendAlpha) && IsBlendFactor(t.destBlendAlpha) &&
                               InRange(t.blendOpAlpha, 1, 5))) {
            return false;
        }
        if (!d.independentBlendEnable) {
            break; // only the first target's description is used
        }
    }
    return true;
}

// The write mask is checked even with the depth test off, because its conversion is a plain cast.
// The depth function and the faces count only when their test is on; otherwise ToNative puts
// neutral values in place of zeros.
bool IsValid(const DepthStencilDesc& d) {
    return InRange(d.depthWriteMask, 0, 1) && (!d.depthEnable || InRange(d.depthFunc, 1, 8)) &&
           (!d.stencilEnable || (IsValid(d.frontFace) && IsValid(d.backFace)));
}

// Direct3D numbers fill modes from 2 and cull modes from 1, so a zeroed description is refused and
// the conversion needs no neutral values.
bool IsValid(const RasterizerDesc& d) { return InRange(d.fillMode, 2, 3) && InRange(d.cullMode, 1, 3); }

D3D11_BUFFER_DESC ToNative(const BufferDesc& desc) {
    return D3D11_BUFFER_DESC{desc.byteWidth, static_cast<D3D11_USAGE>(desc.usage), desc.bindFlags,
                             desc.cpuAccessFlags, desc.miscFlags, desc.structureByteStride};
}

// Height, depth and sample description have no counterpart in a 1D texture and are dropped.
D3D11_TEXTURE1D_DESC ToNative1D(const TextureDesc& d) {
    return D3D11_TEXTURE1D_DESC{d.width,
                                d.mipLevels,
                                d.arraySize,
                                static_cast<DXGI_FORMAT>(d.format),
                                static_cast<D3D11_USAGE>(d.usage),
                                d.bindFlags,
                                d.cpuAccessFlags,
                                d.miscFlags};
}

D3D11_TEXTURE2D_DESC ToNative2D(const TextureDesc& d) {
    return D3D11_TEXTURE2D_DESC{d.width,
                                d.height,
                                d.mipLevels,
                                d.arraySize,
                                static_cast<DXGI_FORMAT>(d.format),
                                DXGI_SAMPLE_DESC{d.sampleDesc.count, d.sampleDesc.quality},
                                static_cast<D3D11_USAGE>(d.usage),
                                d.bindFlags,
                                d.cpuAccessFlags,
                                d.miscFlags};
}

// A volume has no array size in Direct3D, so arraySize is not passed on.
D3D11_TEXTURE3D_DESC ToNative3D(const TextureDesc& d) {
    return D3D11_TEXTURE3D_DESC{d.width,
                                d.height,
                                d.depth,
                                d.mipLevels,
                                static_cast<DXGI_FORMAT>(d.format),
                                static_cast<D3D11_USAGE>(d.usage),
                                d.bindFlags,
                                d.cpuAccessFlags,
                                d.miscFlags};
}

// Expects the completed description of an existing texture, since the mip count and array size are
// taken as they stand. An array of one slice gets the plain view type, not the array one.
ShaderResourceViewDesc WholeTextureView(const TextureDesc& t) {
    ShaderResourceViewDesc view;
    view.format = t.format;
    view.mipLevels = t.mipLevels;
    view.arraySize = t.arraySize;
    const bool array = t.arraySize > 1;
    switch (t.dimension) {
    case TextureDimension::Texture1D:
        view.viewDimension = array ? ViewDimension::Texture1DArray : ViewDimension::Texture1D;
        break;
    case TextureDimension::Texture2D:
        // A cube texture counts its faces as slices, while the view counts whole cubes: 6 slices
        // give a TextureCube, 12 give a TextureCubeArray with arraySize 2.
        if ((t.miscFlags & kMiscTextureCube) != 0) {
            view.viewDimension = t.arraySize > 6 ? ViewDimension::TextureCubeArray : ViewDimension::TextureCube;
            view.arraySize = t.arraySize / 6;
        } else if (t.sampleDesc.count > 1) {
            view.viewDimension = array ? ViewDimension::Texture2DMSArray : ViewDimension::Texture2DMS;
        } else {
            view.viewDimension = array ? ViewDimension::Texture2DArray : ViewDimension::Texture2D;
        }
        break;
    case TextureDimension::Texture3D:
        view.viewDimension = ViewDimension::Texture3D;
        view.arraySize = 1;
        break;
    }
    return view;
}

// On false the output is already partly filled and must not be used. The per-dimension parts of
// the native structure share one union, so only the member belonging to the view dimension may be
// written.
bool ToNative(const ShaderResourceViewDesc& d, D3D11_SHADER_RESOURCE_VIEW_DESC* native) {
    *native = D3D11_SHADER_RESOURCE_VIEW_DESC{};
    native->Format = static_cast<DXGI_FORMAT>(d.format);
    native->ViewDimension = static_cast<D3D11_SRV_DIMENSION>(d.viewDimension);
    switch (d.viewDimension) {
    case ViewDimension::Texture1D:
        native->Texture1D = D3D11_TEX1D_SRV{d.mostDetailedMip, d.mipLevels};
        return true;
    case ViewDimension::Texture1DArray:
        native->Texture1DArray = D3D11_TEX1D_ARRAY_SRV{d.mostDetailedMip, d.mipLevels, d.firstArraySlice, d.arraySize};
        return true;
    case ViewDimension::Texture2D:
        native->Texture2D = D3D11_TEX2D_SRV{d.mostDetailedMip, d.mipLevels};
        return true;
    case ViewDimension::Texture2DArray:
        native->Texture2DArray = D3D11_TEX2D_ARRAY_SRV{d.mostDetailedMip, d.mipLevels, d.firstArraySlice, d.arraySize};
        return true;
    // A multisampled texture has a single mip level and this view has no slice range, so there is
    // nothing to copy.
    case ViewDimension::Texture2DMS:
        return true;
    case ViewDimension::Texture2DMSArray:
        native->Texture2DMSArray = D3D11_TEX2DMS_ARRAY_SRV{d.firstArraySlice, d.arraySize};
        return true;
    case ViewDimension::Texture3D:
        native->Texture3D = D3D11_TEX3D_SRV{d.mostDetailedMip, d.mipLevels};
        return true;
    case ViewDimension::TextureCube:
        native->TextureCube = D3D11_TEXCUBE_SRV{d.mostDetailedMip, d.mipLevels};
        return true;
    case ViewDimension::TextureCubeArray:
        // The last two values use different units: firstArraySlice is a face index, arraySize a
        // number of cubes. To start at the second cube, firstArraySlice must be 6, not 1.
        native->TextureCubeArray = D3D11_TEXCUBE_ARRAY_SRV{d.mostDetailedMip, d.mipLevels, d.firstArraySlice, d.arraySize};
        return true;
    // Listed by name instead of under a default, so that a compiler can warn when a new dimension
    // is not handled. The return after the switch catches numbers outside the enumeration.
    case ViewDimension::Unknown:
    case ViewDimension::Buffer:
        return false;
    }
    return false;
}

// Only a single 2D surface can be a target, multisampled or not. Arrays, cubes and volumes give
// false, and the caller must then not use the output.
bool ToNative(const RenderTargetViewDesc& d, D3D11_RENDER_TARGET_VIEW_DESC* native) {
    *native = D3D11_RENDER_TARGET_VIEW_DESC{};
    native->Format = static_cast<DXGI_FORMAT>(d.format);
    switch (d.viewDimension) {
    case ViewDimension::Texture2D:
        native->ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
        native->Texture2D.MipSlice = d.mipSlice;
        return true;
    case ViewDimension::Texture2DMS:
        native->ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMS;
        return true;
    default:
        return false;
    }
}

bool ToNative(const DepthStencilViewDesc& d, D3D11_DEPTH_STENCIL_VIEW_DESC* native) {
    *native = D3D11_DEPTH_STENCIL_VIEW_DESC{};
    native->Format = static_cast<DXGI_FORMAT>(d.format);
    native->Flags = d.flags;
    // The dimension has to be translated case by case, as a cast would pick the wrong type: a 2D
    // texture is 4 among shader resource view dimensions but 3 among depth-stencil ones.
    switch (d.viewDimension) {
    case ViewDimension::Texture2D:
        native->ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
        native->Texture2D.MipSlice = d.mipSlice;
        return true;
    case ViewDimension::Texture2DMS:
        native->ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DMS;
        return true;
    default:
        return false;
    }
}

D3D11_SAMPLER_DESC ToNative(const SamplerDesc& d) {
    D3D11_SAMPLER_DESC native{};
    native.Filter = static_cast<D3D11_FILTER>(d.filter);
    native.AddressU = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(d.addressU);
    native.AddressV = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(d.addressV);
    native.AddressW = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(d.addressW);
    native.MipLODBias = d.mipLodBias;
    native.MaxAnisotropy = d.maxAnisotropy;
    native.ComparisonFunc = static_cast<D3D11_COMPARISON_FUNC>(d.comparisonFunc);
    for (int i = 0; i < 4; ++i) {
        native.BorderColor[i] = d.borderColor[i];
    }
    native.MinLOD = d.minLod;
    native.MaxLOD = d.maxLod;
    return native;
}

D3D11_BLEND_DESC ToNative(const BlendDesc& d) {
    D3D11_BLEND_DESC native{};
    native.AlphaToCoverageEnable = d.alphaToCoverageEnable ? TRUE : FALSE;
    native.IndependentBlendEnable = d.independentBlendEnable ? TRUE : FALSE;
    // Every target is converted, including those IsValid skipped, because the native structure is
    // handed to Direct3D whole.
    for (unsigned i = 0; i < kMaxRenderTargets; ++i) {
        const RenderTargetBlendDesc& t = d.renderTarget[i];
        D3D11_RENDER_TARGET_BLEND_DESC& n = native.RenderTarget[i];
        n.BlendEnable = t.blendEnable ? TRUE : FALSE;
        // Fields of a target with blending off may be zero here; Direct3D still checks them, so they
        // get the values of "no blending".
        auto factor = [&](BlendFactor value, D3D11_BLEND neutral) {
            return static_cast<std::uint32_t>(value) == 0 ? neutral : static_cast<D3D11_BLEND>(value);
        };
        auto op = [](BlendOp value) {
            return static_cast<std::uint32_t>(value) == 0 ? D3D11_BLEND_OP_ADD : static_cast<D3D11_BLEND_OP>(value);
        };
        // The neutral set is source times one plus destination times zero, which gives the source
        // back: 0.8 drawn over 0.3 yields 0.8 * 1 + 0.3 * 0 = 0.8. IsValid refuses zeros in a
        // blending target it checks, so the replacement does not hide a mistake there.
        n.SrcBlend = factor(t.srcBlend, D3D11_BLEND_ONE);
        n.DestBlend = factor(t.destBlend, D3D11_BLEND_ZERO);
        n.BlendOp = op(t.blendOp);
        n.SrcBlendAlpha = factor(t.srcBlendAlpha, D3D11_BLEND_ONE);
        n.DestBlendAlpha = factor(t.destBlendAlpha, D3D11_BLEND_ZERO);
        n.BlendOpAlpha = op(t.blendOpAlpha);
        n.RenderTargetWriteMask = t.renderTargetWriteMask;
    }
    return native;
}

D3D11_DEPTH_STENCIL_DESC ToNative(const DepthStencilDesc& d) {
    D3D11_DEPTH_STENCIL_DESC native{};
    native.DepthEnable = d.depthEnable ? TRUE : FALSE;
    native.DepthWriteMask = static_cast<D3D11_DEPTH_WRITE_MASK>(d.depthWriteMask);
    // Zero becomes "less" only with the depth test off, where the function has no effect. With the
    // test on, the value passes unchanged, and IsValid has already refused a zero.
    native.DepthFunc = static_cast<std::uint32_t>(d.depthFunc) == 0 && !d.depthEnable
                           ? D3D11_COMPARISON_LESS
                           : static_cast<D3D11_COMPARISON_FUNC>(d.depthFunc);
    native.StencilEnable = d.stencilEnable ? TRUE : FALSE;
    native.StencilReadMask = d.stencilReadMask;
    native.StencilWriteMask = d.stencilWriteMask;
    native.FrontFace = ToNativeOrNeutral(d.frontFace, d.stencilEnable);
    native.BackFace = ToNativeOrNeutral(d.backFace, d.stencilEnable);
    return native;
}

// No field gets a substitute value here, so the fill and cull modes must have passed IsValid.
D3D11_RASTERIZER_DESC ToNative(const RasterizerDesc& d) {
    D3D11_RASTERIZER_DESC native{};
    native.FillMode = static_cast<D3D11_FILL_MODE>(d.fillMode);
    native.CullMode = static_cast<D3D11_CULL_MODE>(d.cullMode);
    native.FrontCounterClockwise = d.frontCounterClockwise ? TRUE : FALSE;
    native.DepthBias = d.depthBias;
    native.DepthBiasClamp = d.depthBiasClamp;
    native.SlopeScaledDepthBias = d.slopeScaledDepthBias;
    native.DepthClipEnable = d.depthClipEnable ? TRUE : FALSE;
    native.ScissorEnable = d.scissorEnable ? TRUE : FALSE;
    native.MultisampleEnable = d.multisampleEnable ? TRUE : FALSE;
    native.AntialiasedLineEnable = d.antialiasedLineEnable ? TRUE : FALSE;
    return native;
}

} // namespace gpu::d3d11

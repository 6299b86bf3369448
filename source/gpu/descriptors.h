#pragma once

#include "gpu/format.h"

#include <cstdint>

// Descriptions of the objects the graphics layer creates. Every record is plain data that starts
// zero-initialised; the enumeration values are fixed so that descriptions can be written as numbers.
namespace platform {
struct NativeWindow;
}

namespace gpu {

enum class Usage : std::uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

enum BindFlag : std::uint32_t {
    kBindVertexBuffer = 0x1,
    kBindIndexBuffer = 0x2,
    kBindConstantBuffer = 0x4,
    kBindShaderResource = 0x8,
    kBindRenderTarget = 0x20,
    kBindDepthStencil = 0x40,
};

enum CpuAccessFlag : std::uint32_t { kCpuAccessWrite = 0x10000, kCpuAccessRead = 0x20000 };

enum ResourceMiscFlag : std::uint32_t { kMiscGenerateMips = 0x1, kMiscTextureCube = 0x4 };

struct BufferDesc {
    std::uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0;
    std::uint32_t cpuAccessFlags = 0;
    std::uint32_t miscFlags = 0;
    std::uint32_t structureByteStride = 0;
};

// Initial contents of one subresource: rows `rowPitch` bytes apart, depth slices `slicePitch` apart.
struct SubresourceData {
    const void* data = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t slicePitch = 0;
};

struct SampleDesc {
    std::uint32_t count = 1;
    std::uint32_t quality = 0;
};

enum class TextureDimension : std::uint32_t { Texture1D = 2, Texture2D = 3, Texture3D = 4 };

// One description for every texture kind: 1D textures have height 1, only 3D textures have a depth
// above 1, only 1D and 2D textures have an array size above 1. A cube has kMiscTextureCube and an
// array size that is a multiple of 6 (faces +x, -x, +y, -y, +z, -z of each cube in turn).
// Subresource i is mip level i % mipLevels of array slice i / mipLevels. mipLevels 0 asks for the
// full chain down to 1 x 1.
struct TextureDesc {
    TextureDimension dimension = TextureDimension::Texture2D;
    std::uint32_t width = 0;
    std::uint32_t height = 1;
    std::uint32_t depth = 1;
    std::uint32_t mipLevels = 1;
    std::uint32_t arraySize = 1;
    Format format = Format::Unknown;
    SampleDesc sampleDesc;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0;
    std::uint32_t cpuAccessFlags = 0;
    std::uint32_t miscFlags = 0;
};

enum class ViewDimension : std::uint32_t {
    Unknown = 0,
    Buffer = 1,
    Texture1D = 2,
    Texture1DArray = 3,
    Texture2D = 4,
    Texture2DArray = 5,
    Texture2DMS = 6,
    Texture2DMSArray = 7,
    Texture3D = 8,
    TextureCube = 9,
    TextureCubeArray = 10,
};

// A view of mip levels [mostDetailedMip, mostDetailedMip + mipLevels) and, for arrays, of slices
// [firstArraySlice, firstArraySlice + arraySize) (for cube arrays: arraySize counts cubes and
// firstArraySlice is the first face). mipLevels ~0u means "all remaining levels".
struct ShaderResourceViewDesc {
    Format format = Format::Unknown;
    ViewDimension viewDimension = ViewDimension::Unknown;
    std::uint32_t mostDetailedMip = 0;
    std::uint32_t mipLevels = ~0u;
    std::uint32_t firstArraySlice = 0;
    std::uint32_t arraySize = 1;
};

struct RenderTargetViewDesc {
    Format format = Format::Unknown;
    ViewDimension viewDimension = ViewDimension::Texture2D;
    std::uint32_t mipSlice = 0;
};

struct DepthStencilViewDesc {
    Format format = Format::Unknown;
    ViewDimension viewDimension = ViewDimension::Texture2D;
    std::uint32_t flags = 0;
    std::uint32_t mipSlice = 0;
};

enum class Filter : std::uint32_t {
    MinMagMipPoint = 0x00,
    MinMagPointMipLinear = 0x01,
    MinPointMagLinearMipPoint = 0x04,
    MinPointMagMipLinear = 0x05,
    MinLinearMagMipPoint = 0x10,
    MinLinearMagPointMipLinear = 0x11,
    MinMagLinearMipPoint = 0x14,
    MinMagMipLinear = 0x15,
    Anisotropic = 0x55,
};

enum class AddressMode : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

enum class Comparison : std::uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

struct SamplerDesc {
    Filter filter = Filter::MinMagMipPoint;
    AddressMode addressU = AddressMode::Wrap;
    AddressMode addressV = AddressMode::Wrap;
    AddressMode addressW = AddressMode::Wrap;
    float mipLodBias = 0.0f;
    std::uint32_t maxAnisotropy = 0;
    Comparison comparisonFunc = Comparison::Never;
    float borderColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float minLod = 0.0f;
    float maxLod = 0.0f;
};

enum class BlendFactor : std::uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BlendFactor = 14,
    InvBlendFactor = 15,
};

enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

enum ColorWriteFlag : std::uint8_t {
    kColorWriteRed = 1,
    kColorWriteGreen = 2,
    kColorWriteBlue = 4,
    kColorWriteAlpha = 8,
    kColorWriteAll = 15,
};

// Fields of a target with blending off may stay zero.
struct RenderTargetBlendDesc {
    bool blendEnable = false;
    BlendFactor srcBlend{};
    BlendFactor destBlend{};
    BlendOp blendOp{};
    BlendFactor srcBlendAlpha{};
    BlendFactor destBlendAlpha{};
    BlendOp blendOpAlpha{};
    std::uint8_t renderTargetWriteMask = 0;
};

inline constexpr unsigned kMaxRenderTargets = 8;

struct BlendDesc {
    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false;
    RenderTargetBlendDesc renderTarget[kMaxRenderTargets];
};

enum class DepthWriteMask : std::uint32_t { Zero = 0, All = 1 };

enum class StencilOp : std::uint32_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrementSaturate = 4,
    DecrementSaturate = 5,
    Invert = 6,
    Increment = 7,
    Decrement = 8,
};

struct DepthStencilOpDesc {
    StencilOp stencilFailOp{};
    StencilOp stencilDepthFailOp{};
    StencilOp stencilPassOp{};
    Comparison stencilFunc{};
};

// With the stencil test off, the face operations may stay zero.
struct DepthStencilDesc {
    bool depthEnable = false;
    DepthWriteMask depthWriteMask = DepthWriteMask::Zero;
    Comparison depthFunc{};
    bool stencilEnable = false;
    std::uint8_t stencilReadMask = 0;
    std::uint8_t stencilWriteMask = 0;
    DepthStencilOpDesc frontFace;
    DepthStencilOpDesc backFace;
};

enum class FillMode : std::uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : std::uint32_t { None = 1, Front = 2, Back = 3 };

struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    std::int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

enum class InputClassification : std::uint32_t { PerVertex = 0, PerInstance = 1 };

// An element's offset may be kAppendAligned: right after the previous element of the same slot.
inline constexpr std::uint32_t kAppendAligned = 0xFFFFFFFFu;

struct InputElementDesc {
    const char* semanticName = nullptr;
    std::uint32_t semanticIndex = 0;
    Format format = Format::Unknown;
    std::uint32_t inputSlot = 0;
    std::uint32_t alignedByteOffset = 0;
    InputClassification inputSlotClass = InputClassification::PerVertex;
    std::uint32_t instanceDataStepRate = 0;
};

enum class PrimitiveTopology : std::uint32_t {
    Undefined = 0,
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
};

struct Viewport {
    float topLeftX = 0.0f;
    float topLeftY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

struct Box {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t front = 0;
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
    std::uint32_t back = 0;
};

enum class MapType : std::uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };

struct MappedSubresource {
    void* data = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t depthPitch = 0;
};

enum ClearFlag : std::uint32_t { kClearDepth = 0x1, kClearStencil = 0x2 };

struct Rational {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
};

enum class SwapEffect : std::uint32_t { Discard = 0, Sequential = 1, FlipSequential = 3, FlipDiscard = 4 };

inline constexpr std::uint32_t kUsageRenderTargetOutput = 0x20;

// The window is the demo's SDL-backed platform window; a null window gives a headless swap chain
// whose presented images can be read back.
struct SwapChainDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rational refreshRate;
    Format format = Format::R8G8B8A8_UNorm;
    SampleDesc sampleDesc;
    std::uint32_t bufferUsage = kUsageRenderTargetOutput;
    std::uint32_t bufferCount = 1;
    platform::NativeWindow* outputWindow = nullptr;
    bool windowed = true;
    SwapEffect swapEffect = SwapEffect::Discard;
    std::uint32_t flags = 0;
};

enum class FeatureLevel : std::uint32_t { Level11_0 = 0xB000 };

} // namespace gpu

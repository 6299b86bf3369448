/*
 * Maps the API's formats to their OpenGL counterparts, once for textures and once for vertex
 * attributes. Both lookups are pure switches that need no context, and a format without an entry
 * yields a default-constructed result whose zero internalFormat or components marks it as
 * unsupported. The small helpers fill in the fields for each kind of texture format, leaving the
 * rest at their defaults.
 */
#include "gpu/gl/gl_formats.h"

namespace gpu {
namespace {

// Leaves the swizzle at identity and the decoded fields at 0, since uncompressed data is uploaded
// as it is.
GlTextureFormat Plain(GLenum internalFormat, GLenum pixelFormat, GLenum pixelType) {
    GlTextureFormat result;
    result.internalFormat = internalFormat;
    result.pixelFormat = pixelFormat;
    result.pixelType = pixelType;
    return result;
}

// The upload format and type stay 0, because compressed uploads are described by the internal
// format alone. The decoded fields say how the same image is stored and read back once its blocks
// are unpacked.
GlTextureFormat Compressed(GLenum internalFormat, GLenum decoded, GLenum decodedFormat, GLenum decodedType) {
    GlTextureFormat result;
    result.internalFormat = internalFormat;
    result.compressed = true;
    result.decodedInternalFormat = decoded;
    result.decodedPixelFormat = decodedFormat;
    result.decodedPixelType = decodedType;
    return result;
}

// For block formats that decode to four 8-bit channels. An sRGB format keeps an sRGB decoded
// format, so sampling still converts to linear after the blocks have been unpacked.
GlTextureFormat Rgba8Blocks(GLenum internalFormat, bool srgb) {
    return Compressed(internalFormat, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
}

// The depthStencil flag is what the device tests to refuse these formats as render targets and to
// require them for depth-stencil views.
GlTextureFormat Depth(GLenum internalFormat, GLenum pixelFormat, GLenum pixelType) {
    GlTextureFormat result = Plain(internalFormat, pixelFormat, pixelType);
    result.depthStencil = true;
    return result;
}

// Takes the format by value and returns the changed copy. Each argument names the stored channel,
// or the constant GL_ZERO or GL_ONE, that the shader sees in that position.
GlTextureFormat Swizzled(GlTextureFormat format, GLint r, GLint g, GLint b, GLint a) {
    format.swizzle[0] = r;
    format.swizzle[1] = g;
    format.swizzle[2] = b;
    format.swizzle[3] = a;
    return format;
}

} // namespace

// Typeless formats share the entry of one typed sibling, so their texels get a definite meaning
// here: float for the 32-bit and 16-bit channel families, UNorm for most others, and depth-stencil
// for R24G8.
GlTextureFormat TextureFormatOf(Format format) {
    using F = Format;
    switch (format) {
    case F::R32G32B32A32_Typeless:
    case F::R32G32B32A32_Float: return Plain(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    // Integer textures need the _INTEGER pixel formats; GL raises an error when integer storage is
    // paired with a plain format such as GL_RGBA.
    case F::R32G32B32A32_UInt: return Plain(GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT);
    case F::R32G32B32A32_SInt: return Plain(GL_RGBA32I, GL_RGBA_INTEGER, GL_INT);
    case F::R32G32B32_Typeless:
    case F::R32G32B32_Float: return Plain(GL_RGB32F, GL_RGB, GL_FLOAT);
    case F::R32G32B32_UInt: return Plain(GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT);
    case F::R32G32B32_SInt: return Plain(GL_RGB32I, GL_RGB_INTEGER, GL_INT);
    case F::R16G16B16A16_Typeless:
    case F::R16G16B16A16_Float: return Plain(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case F::R16G16B16A16_UNorm: return Plain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
    case F::R16G16B16A16_UInt: return Plain(GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT);
    case F::R16G16B16A16_SNorm: return Plain(GL_RGBA16_SNORM, GL_RGBA, GL_SHORT);
    case F::R16G16B16A16_SInt: return Plain(GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT);
    case F::R32G32_Typeless:
    case F::R32G32_Float: return Plain(GL_RG32F, GL_RG, GL_FLOAT);
    case F::R32G32_UInt: return Plain(GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT);
    case F::R32G32_SInt: return Plain(GL_RG32I, GL_RG_INTEGER, GL_INT);
    // The upload type spans 64 bits per texel: a 32-bit float depth, then a word holding 8 stencil
    // bits and 24 unused ones.
    case F::D32_Float_S8X24_UInt:
        return Depth(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
    case F::R10G10B10A2_Typeless:
    // The _REV type places the first channel in the lowest bits: red in bits 0 to 9, alpha in the
    // top two.
    case F::R10G10B10A2_UNorm: return Plain(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    case F::R10G10B10A2_UInt: return Plain(GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV);
    // Red and green take 11 bits each from the bottom up, blue the top 10; there is no alpha,
    // hence GL_RGB.
    case F::R11G11B10_Float: return Plain(GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV);
    case F::R8G8B8A8_Typeless:
    case F::R8G8B8A8_UNorm: return Plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case F::R8G8B8A8_UNorm_SRGB: return Plain(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case F::R8G8B8A8_UInt: return Plain(GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE);
    case F::R8G8B8A8_SNorm: return Plain(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
    case F::R8G8B8A8_SInt: return Plain(GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE);
    case F::R16G16_Typeless:
    case F::R16G16_Float: return Plain(GL_RG16F, GL_RG, GL_HALF_FLOAT);
    case F::R16G16_UNorm: return Plain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT);
    case F::R16G16_UInt: return Plain(GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT);
    case F::R16G16_SNorm: return Plain(GL_RG16_SNORM, GL_RG, GL_SHORT);
    case F::R16G16_SInt: return Plain(GL_RG16I, GL_RG_INTEGER, GL_SHORT);
    case F::R32_Typeless:
    // R32_Typeless becomes a colour format here, unlike R24G8_Typeless, which becomes a depth
    // format.
    case F::R32_Float: return Plain(GL_R32F, GL_RED, GL_FLOAT);
    case F::D32_Float: return Depth(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
    case F::R32_UInt: return Plain(GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT);
    case F::R32_SInt: return Plain(GL_R32I, GL_RED_INTEGER, GL_INT);
    case F::R24G8_Typeless:
    case F::D24_UNorm_S8_UInt: return Depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    case F::R8G8_Typeless:
    case F::R8G8_UNorm: return Plain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
    case F::R8G8_UInt: return Plain(GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE);
    case F::R8G8_SNorm: return Plain(GL_RG8_SNORM, GL_RG, GL_BYTE);
    case F::R8G8_SInt: return Plain(GL_RG8I, GL_RG_INTEGER, GL_BYTE);
    case F::R16_Typeless:
    case F::R16_Float: return Plain(GL_R16F, GL_RED, GL_HALF_FLOAT);
    case F::D16_UNorm: return Depth(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    case F::R16_UNorm: return Plain(GL_R16, GL_RED, GL_UNSIGNED_SHORT);
    case F::R16_UInt: return Plain(GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT);
    case F::R16_SNorm: return Plain(GL_R16_SNORM, GL_RED, GL_SHORT);
    case F::R16_SInt: return Plain(GL_R16I, GL_RED_INTEGER, GL_SHORT);
    case F::R8_Typeless:
    case F::R8_UNorm: return Plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    case F::R8_UInt: return Plain(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE);
    case F::R8_SNorm: return Plain(GL_R8_SNORM, GL_RED, GL_BYTE);
    case F::R8_SInt: return Plain(GL_R8I, GL_RED_INTEGER, GL_BYTE);
    // The single channel is stored as red and moved to alpha when sampled: a stored byte of 255
    // reads as (0, 0, 0, 1).
    case F::A8_UNorm: return Swizzled(Plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    // Three 9-bit mantissas share the 5-bit exponent in the top bits, so a texel is one 32-bit
    // word.
    case F::R9G9B9E5_SharedExp: return Plain(GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV);
    case F::BC1_Typeless:
    // The RGBA variant of DXT1 is chosen over the RGB one so that the format's one-bit alpha is
    // kept.
    case F::BC1_UNorm: return Rgba8Blocks(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, false);
    case F::BC1_UNorm_SRGB:
        return Rgba8Blocks(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, true);
    case F::BC2_Typeless:
    case F::BC2_UNorm: return Rgba8Blocks(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, false);
    case F::BC2_UNorm_SRGB:
        return Rgba8Blocks(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, true);
    case F::BC3_Typeless:
    case F::BC3_UNorm: return Rgba8Blocks(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, false);
    case F::BC3_UNorm_SRGB:
        return Rgba8Blocks(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, true);
    case F::BC4_Typeless:
    // One-channel blocks decode to one byte per texel rather than four, and the signed variant to
    // GL_BYTE so that negative values survive.
    case F::BC4_UNorm: return Compressed(GL_COMPRESSED_RED_RGTC1, GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    case F::BC4_SNorm: return Compressed(GL_COMPRESSED_SIGNED_RED_RGTC1, GL_R8_SNORM, GL_RED, GL_BYTE);
    case F::BC5_Typeless:
    // Two channels decode to two bytes per texel, which the driver decoder's size calculation
    // relies on.
    case F::BC5_UNorm: return Compressed(GL_COMPRESSED_RG_RGTC2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
    case F::BC5_SNorm: return Compressed(GL_COMPRESSED_SIGNED_RG_RGTC2, GL_RG8_SNORM, GL_RG, GL_BYTE);
    // GL_RGB is right despite the name order: this packed type has red in the top five bits and
    // blue in the lowest five.
    case F::B5G6R5_UNorm: return Plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    // GL_BGRA with the reversed type puts blue in the lowest five bits and alpha in the top bit.
    case F::B5G5R5A1_UNorm: return Plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case F::B8G8R8A8_Typeless:
    // Storage is ordinary RGBA8; only the upload format tells GL that blue comes first in memory,
    // so shaders still see red in the red channel and no swizzle is needed.
    case F::B8G8R8A8_UNorm: return Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
    case F::B8G8R8A8_UNorm_SRGB: return Plain(GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE);
    case F::B8G8R8X8_Typeless:
    case F::B8G8R8X8_UNorm:
        // The fourth byte carries no meaning, so alpha is forced to one whatever was uploaded
        // there.
        return Swizzled(Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case F::B8G8R8X8_UNorm_SRGB:
        return Swizzled(Plain(GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case F::BC6H_Typeless:
    // Half-float output keeps the range above 1.0 that 8-bit channels would clip. It is read back
    // as RGBA, 8 bytes per texel, although the blocks hold no alpha.
    case F::BC6H_UF16: return Compressed(GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case F::BC6H_SF16: return Compressed(GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case F::BC7_Typeless:
    case F::BC7_UNorm: return Rgba8Blocks(GL_COMPRESSED_RGBA_BPTC_UNORM, false);
    case F::BC7_UNorm_SRGB:
        return Rgba8Blocks(GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, true);
    // As with B5G5R5A1, blue sits in the lowest bits and alpha in the highest, here four bits
    // each.
    case F::B4G4R4A4_UNorm: return Plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    default: return {};
    }
}

// The fields are component count, component type, normalized, integer and total size in bytes. At
// most one of the two flags is set; with neither, the data is floating point.
GlVertexFormat VertexFormatOf(Format format) {
    using F = Format;
    switch (format) {
    case F::R32G32B32A32_Float: return {4, GL_FLOAT, false, false, 16};
    case F::R32G32B32_Float: return {3, GL_FLOAT, false, false, 12};
    case F::R32G32_Float: return {2, GL_FLOAT, false, false, 8};
    case F::R32_Float: return {1, GL_FLOAT, false, false, 4};
    // The integer flag marks attributes that reach the shader as whole numbers instead of being
    // converted to float.
    case F::R32G32B32A32_UInt: return {4, GL_UNSIGNED_INT, false, true, 16};
    case F::R32G32B32_UInt: return {3, GL_UNSIGNED_INT, false, true, 12};
    case F::R32G32_UInt: return {2, GL_UNSIGNED_INT, false, true, 8};
    case F::R32_UInt: return {1, GL_UNSIGNED_INT, false, true, 4};
    case F::R32G32B32A32_SInt: return {4, GL_INT, false, true, 16};
    case F::R32G32B32_SInt: return {3, GL_INT, false, true, 12};
    case F::R32G32_SInt: return {2, GL_INT, false, true, 8};
    case F::R32_SInt: return {1, GL_INT, false, true, 4};
    case F::R16G16B16A16_Float: return {4, GL_HALF_FLOAT, false, false, 8};
    case F::R16G16_Float: return {2, GL_HALF_FLOAT, false, false, 4};
    // Normalized data is scaled to floating point: an unsigned 65535 arrives as 1.0, and signed
    // types cover -1.0 to 1.0.
    case F::R16G16B16A16_UNorm: return {4, GL_UNSIGNED_SHORT, true, false, 8};
    case F::R16G16B16A16_SNorm: return {4, GL_SHORT, true, false, 8};
    case F::R16G16_UNorm: return {2, GL_UNSIGNED_SHORT, true, false, 4};
    case F::R16G16_SNorm: return {2, GL_SHORT, true, false, 4};
    case F::R8G8B8A8_UNorm: return {4, GL_UNSIGNED_BYTE, true, false, 4};
    case F::R8G8B8A8_SNorm: return {4, GL_BYTE, true, false, 4};
    case F::R8G8B8A8_UInt: return {4, GL_UNSIGNED_BYTE, false, true, 4};
    case F::R8G8B8A8_SInt: return {4, GL_BYTE, false, true, 4};
    // GL accepts GL_BGRA in place of a component count to swap red and blue on fetch, and only
    // with normalized data. The components field is therefore not always a number to calculate
    // with; take the size from bytes.
    case F::B8G8R8A8_UNorm: return {GL_BGRA, GL_UNSIGNED_BYTE, true, false, 4};
    // All four components are packed into one 32-bit word, so the size is 4 bytes and not four
    // times the type's size.
    case F::R10G10B10A2_UNorm: return {4, GL_UNSIGNED_INT_2_10_10_10_REV, true, false, 4};
    // Formats that can be sampled may still end here: B5G6R5_UNorm has a texture entry but none
    // for vertices.
    default: return {};
    }
}

} // namespace gpu

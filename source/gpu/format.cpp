/*
 * Gives the storage size of a pixel format, either per compressed block or per single texel,
 * computed from the format value alone with no state. The two sizes complement each other: a
 * format that has a block size gets 0 from TexelBytes, and one listed in TexelBytes gets 0 from
 * BlockBytes. Code that sizes rows therefore asks IsBlockCompressed first and then uses the
 * matching function.
 */
#include "gpu/format.h"

namespace gpu {

bool IsBlockCompressed(Format format) { return BlockBytes(format) != 0; }

// Tests the numeric value, so the ranges hold only while the enumeration keeps its numbering. For
// example 71 gives 8, 77 gives 16, and 85 lies in no range and gives 0, which IsBlockCompressed
// reads as not compressed.
unsigned BlockBytes(Format format) {
    const auto value = static_cast<std::uint32_t>(format);
    if ((value >= 70 && value <= 72) || (value >= 79 && value <= 81)) {
        return 8;
    }
    if ((value >= 73 && value <= 78) || (value >= 82 && value <= 84) || (value >= 94 && value <= 99)) {
        return 16;
    }
    return 0;
}

unsigned TexelBytes(Format format) {
    switch (format) {
    case Format::R32G32B32A32_Typeless: case Format::R32G32B32A32_Float: case Format::R32G32B32A32_UInt:
    case Format::R32G32B32A32_SInt:
        return 16;
    case Format::R32G32B32_Typeless: case Format::R32G32B32_Float: case Format::R32G32B32_UInt:
    case Format::R32G32B32_SInt:
        return 12;
    case Format::R16G16B16A16_Typeless: case Format::R16G16B16A16_Float: case Format::R16G16B16A16_UNorm:
    case Format::R16G16B16A16_UInt: case Format::R16G16B16A16_SNorm: case Format::R16G16B16A16_SInt:
    case Format::R32G32_Typeless: case Format::R32G32_Float: case Format::R32G32_UInt: case Format::R32G32_SInt:
    case Format::D32_Float_S8X24_UInt:
        // D32_Float_S8X24_UInt belongs here because its unused bits count too: 32 + 8 + 24 bits
        // make 8 bytes.
        return 8;
    case Format::R10G10B10A2_Typeless: case Format::R10G10B10A2_UNorm: case Format::R10G10B10A2_UInt:
    case Format::R11G11B10_Float: case Format::R8G8B8A8_Typeless: case Format::R8G8B8A8_UNorm:
    case Format::R8G8B8A8_UNorm_SRGB: case Format::R8G8B8A8_UInt: case Format::R8G8B8A8_SNorm:
    case Format::R8G8B8A8_SInt: case Format::R16G16_Typeless: case Format::R16G16_Float: case Format::R16G16_UNorm:
    case Format::R16G16_UInt: case Format::R16G16_SNorm: case Format::R16G16_SInt: case Format::R32_Typeless:
    case Format::D32_Float: case Format::R32_Float: case Format::R32_UInt: case Format::R32_SInt:
    case Format::D24_UNorm_S8_UInt: case Format::R9G9B9E5_SharedExp: case Format::B8G8R8A8_UNorm:
    case Format::B8G8R8X8_UNorm: case Format::B8G8R8A8_Typeless: case Format::B8G8R8A8_UNorm_SRGB:
    case Format::B8G8R8X8_Typeless: case Format::B8G8R8X8_UNorm_SRGB:
        return 4;
    case Format::R8G8_Typeless: case Format::R8G8_UNorm: case Format::R8G8_UInt: case Format::R8G8_SNorm:
    case Format::R8G8_SInt: case Format::R16_Typeless: case Format::R16_Float: case Format::D16_UNorm:
    case Format::R16_UNorm: case Format::R16_UInt: case Format::R16_SNorm: case Format::R16_SInt:
    case Format::B5G6R5_UNorm: case Format::B5G5R5A1_UNorm: case Format::B4G4R4A4_UNorm:
        return 2;
    case Format::R8_Typeless: case Format::R8_UNorm: case Format::R8_UInt: case Format::R8_SNorm:
    case Format::R8_SInt: case Format::A8_UNorm:
        return 1;
    // Block-compressed and unlisted formats end here, so 0 means there is no per-texel size and
    // must not be used as a divisor.
    default:
        return 0;
    }
}

} // namespace gpu

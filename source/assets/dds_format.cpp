/*
 * Turns DXGI formats into byte sizes and legacy DDS pixel-format blocks into DXGI formats, using
 * constant tables and no mutable state. For a size, the format is first sorted into a layout,
 * which picks the formula for the bytes of a row and the number of rows; formats without special
 * packing fall back to the bits-per-pixel table. The two-plane layouts finish in a shared helper
 * that adds the chroma. For a legacy description, one flag selects the group to search, and then a
 * table entry has to match exactly.
 */
#include "assets/dds_format.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Bits per pixel of DXGI formats 0 to 115, indexed by format number.
constexpr std::array<std::uint8_t, 116> kBitsPerPixel = {
    0,                                                      // 0 unknown
    128, 128, 128, 128,                                     // 1-4 R32G32B32A32
    96,  96,  96,  96,                                      // 5-8 R32G32B32
    64,  64,  64,  64,  64, 64,                             // 9-14 R16G16B16A16
    64,  64,  64,  64,                                      // 15-18 R32G32
    64,  64,  64,  64,                                      // 19-22 R32G8X24 and its depth views
    32,  32,  32,  32,                                      // 23-26 R10G10B10A2, R11G11B10
    32,  32,  32,  32,  32, 32,                             // 27-32 R8G8B8A8
    32,  32,  32,  32,  32, 32,                             // 33-38 R16G16
    32,  32,  32,  32,  32,                                 // 39-43 R32, D32
    32,  32,  32,  32,                                      // 44-47 R24G8 and its depth views
    16,  16,  16,  16,  16,                                 // 48-52 R8G8
    16,  16,  16,  16,  16, 16, 16,                         // 53-59 R16, D16
    8,   8,   8,   8,   8,  8,                              // 60-65 R8, A8
    1,                                                      // 66 R1
    32,  32,  32,                                           // 67-69 R9G9B9E5, R8G8_B8G8, G8R8_G8B8
    4,   4,   4,   8,   8,  8,  8,  8, 8, 4, 4, 4, 8, 8, 8, // 70-84 BC1-BC5
    16,  16,                                                // 85-86 B5G6R5, B5G5R5A1
    32,  32,  32,  32,  32, 32, 32,                         // 87-93 B8G8R8A8/X8, XR_BIAS
    8,   8,   8,   8,   8,  8,                              // 94-99 BC6H, BC7
    32,  32,  64,                                           // 100-102 AYUV, Y410, Y416
    12,  24,  24,  12,                                      // 103-106 NV12, P010, P016, 420_OPAQUE
    32,  64,  64,                                           // 107-109 YUY2, Y210, Y216
    12,                                                     // 110 NV11
    8,   8,   8,   16,                                      // 111-114 AI44, IA44, P8, A8P8
    16,                                                     // 115 B4G4R4A4
};

// Returns true when the product fits 64 bits. On false `product` holds only the wrapped low bits,
// so callers use it only after a true result.
bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
    return !__builtin_mul_overflow(a, b, &product);
}

// Both ends are included. The callers rely on the variants of a block format having consecutive
// numbers, typeless first.
bool InRange(gpu::Format format, gpu::Format first, gpu::Format last) {
    return format >= first && format <= last;
}

// Selects the size formula in DdsSurfaceSize. The digit is the bytes of one unit: a 4x4 block for
// the block layouts, a pair of pixels in a row for the packed and planar ones. `kPlanarEven2` and
// `kPlanar2` share a formula, but only the former refuses odd heights.
enum class Layout {
    kBlock8,
    kBlock16,
    kPacked4,
    kPacked8,
    kNV11,
    kPlanarEven2,
    kPlanarEven4,
    kPlanar2,
    kPlain
};

// Formats not named here become `kPlain`, including those that have no size at all; DdsSurfaceSize
// rejects these when their bit count turns out to be 0.
Layout LayoutOf(gpu::Format format) {
    using F = gpu::Format;
    if (InRange(format, F::BC1_Typeless, F::BC1_UNorm_SRGB) ||
        InRange(format, F::BC4_Typeless, F::BC4_SNorm)) {
        return Layout::kBlock8;
    }
    // BC2 and BC3 are neighbours and share one range. BC4, with its 8-byte blocks, lies between
    // BC3 and BC5, so BC5 needs a range of its own.
    if (InRange(format, F::BC2_Typeless, F::BC3_UNorm_SRGB) ||
        InRange(format, F::BC5_Typeless, F::BC5_SNorm) ||
        InRange(format, F::BC6H_Typeless, F::BC7_UNorm_SRGB)) {
        return Layout::kBlock16;
    }
    switch (format) {
    case F::R8G8_B8G8_UNorm:
    case F::G8R8_G8B8_UNorm:
    case F::YUY2:
        return Layout::kPacked4;
    case F::Y210:
    case F::Y216:
        return Layout::kPacked8;
    case F::NV11:
        return Layout::kNV11;
    case F::NV12:
    case F::Opaque420:
        return Layout::kPlanarEven2;
    case F::P010:
    case F::P016:
        return Layout::kPlanarEven4;
    case F::P208:
        return Layout::kPlanar2;
    default:
        return Layout::kPlain;
    }
}

// A planar surface: the luma plane plus chroma at half its size.
gpu::Result PlanarSize(std::uint64_t rowBytes, std::uint32_t height, DdsSurfaceBytes& size) {
    // Two steps can overflow: the luma product and the added half. The second is tested by
    // subtracting from the maximum, because the sum itself would wrap before it could be compared.
    std::uint64_t luma = 0;
    if (!Multiply(rowBytes, height, luma) || luma > UINT64_MAX - luma / 2) {
        return gpu::kArithmeticOverflow;
    }
    // NV12 at 5x4 has rows of 2 * 3 = 6 bytes, so luma takes 24 bytes and the whole surface 24 +
    // 12 = 36. The row size stays that of the luma plane.
    size = {rowBytes, luma + luma / 2};
    return gpu::kOk;
}

} // namespace

std::uint32_t DdsBitsPerPixel(gpu::Format format) {
    // The bounds check covers formats numbered past the table. A result of 0 does not always mean
    // that DdsSurfaceSize fails: P208 is beyond the table but has its own layout there.
    const auto number = static_cast<std::uint32_t>(format);
    return number < kBitsPerPixel.size() ? kBitsPerPixel[number] : 0;
}

// `size` is written only on success, so a caller must check the result before using it. A width or
// height of 0 is no error and gives a surface of 0 bytes.
gpu::Result DdsSurfaceSize(std::uint32_t width, std::uint32_t height, gpu::Format format,
                           DdsSurfaceBytes& size) {
    if (format == gpu::Format::Unknown) {
        return gpu::kInvalidArg;
    }
    // Widened before any arithmetic: in 32 bits the rounding `w + 3` and the product `w * bits`
    // could wrap for large widths.
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    std::uint64_t rowBytes = 0;
    std::uint64_t rows = h;
    switch (LayoutOf(format)) {
    // Sizes round up to whole 4x4 blocks, and `rows` counts rows of blocks, not of pixels. BC1 at
    // 5x5 is 2 blocks wide and 2 high: 16 bytes per row, 32 in all. A 1x1 mip level still takes a
    // full block, 8 bytes for BC1 and 16 for BC3.
    case Layout::kBlock8:
    case Layout::kBlock16: {
        // A dimension of 0 has no blocks; any other at least one.
        const std::uint64_t blocksWide = w == 0 ? 0 : std::max<std::uint64_t>(1, (w + 3) / 4);
        rows = h == 0 ? 0 : std::max<std::uint64_t>(1, (h + 3) / 4);
        rowBytes = blocksWide * (LayoutOf(format) == Layout::kBlock8 ? 8 : 16);
        break;
    }
    // Two neighbouring pixels share one 4-byte unit, so an odd width is rounded up to a full pair:
    // YUY2 at width 5 takes 3 units, 12 bytes per row.
    case Layout::kPacked4:
        rowBytes = 4 * ((w + 1) / 2);
        break;
    case Layout::kPacked8:
        rowBytes = 8 * ((w + 1) / 2);
        break;
    // The row rounds up to a multiple of four pixels, and doubling the rows gives chroma as much
    // room as luma. At 8x2 this is 8 bytes by 4 rows, 32 bytes, more than the 24 that 12 bits per
    // pixel would suggest.
    case Layout::kNV11:
        rowBytes = 4 * ((w + 3) / 4);
        rows = h * 2;
        break;
    case Layout::kPlanarEven2:
    case Layout::kPlanarEven4:
        // One chroma row serves two luma rows, so an odd height would leave half a chroma row.
        if (height % 2 != 0) {
            return gpu::kInvalidArg;
        }
        return PlanarSize((LayoutOf(format) == Layout::kPlanarEven2 ? 2 : 4) * ((w + 1) / 2), height, size);
    case Layout::kPlanar2:
        return PlanarSize(2 * ((w + 1) / 2), height, size);
    case Layout::kPlain: {
        const std::uint32_t bits = DdsBitsPerPixel(format);
        if (bits == 0) {
            return gpu::kInvalidArg;
        }
        // Rounds up to whole bytes, which matters for formats below 8 bits: 9 pixels of R1 need (9
        // + 7) / 8 = 2 bytes. Three pixels of a 96-bit format take exactly 36.
        rowBytes = (w * bits + 7) / 8;
        break;
    }
    }
    // `rowBytes` cannot overflow with 32-bit widths, but its product with the rows can: 16-byte
    // pixels at the largest width and height need about 2^68 bytes.
    std::uint64_t surfaceBytes = 0;
    if (!Multiply(rowBytes, rows, surfaceBytes)) {
        return gpu::kArithmeticOverflow;
    }
    size = {rowBytes, surfaceBytes};
    return gpu::kOk;
}

namespace {

// One row of the table below. The flag, the bit count and all four masks must be equal for it to
// match; a mask of 0 requires that channel to be absent.
struct MaskedFormat {
    std::uint32_t flag;
    std::uint32_t bitCount;
    std::uint32_t red, green, blue, alpha;
    gpu::Format format;
};

// No two rows have the same key, so their order does not affect the result; a new row must keep it
// that way. The alpha mask alone separates B8G8R8A8 from B8G8R8X8.
constexpr MaskedFormat kMaskedFormats[] = {
    {kDdpfRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, gpu::Format::R8G8B8A8_UNorm},
    {kDdpfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, gpu::Format::B8G8R8A8_UNorm},
    {kDdpfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, gpu::Format::B8G8R8X8_UNorm},
    {kDdpfRgb, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, gpu::Format::R10G10B10A2_UNorm},
    {kDdpfRgb, 32, 0xFFFF, 0xFFFF0000, 0, 0, gpu::Format::R16G16_UNorm},
    {kDdpfRgb, 32, 0xFFFFFFFF, 0, 0, 0, gpu::Format::R32_Float},
    {kDdpfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, gpu::Format::B5G5R5A1_UNorm},
    {kDdpfRgb, 16, 0xF800, 0x7E0, 0x1F, 0, gpu::Format::B5G6R5_UNorm},
    {kDdpfRgb, 16, 0xF00, 0xF0, 0xF, 0xF000, gpu::Format::B4G4R4A4_UNorm},
    {kDdpfRgb, 16, 0xFF, 0, 0, 0xFF00, gpu::Format::R8G8_UNorm},
    {kDdpfRgb, 16, 0xFFFF, 0, 0, 0, gpu::Format::R16_UNorm},
    {kDdpfRgb, 8, 0xFF, 0, 0, 0, gpu::Format::R8_UNorm},
    {kDdpfLuminance, 16, 0xFFFF, 0, 0, 0, gpu::Format::R16_UNorm},
    {kDdpfLuminance, 16, 0xFF, 0, 0, 0xFF00, gpu::Format::R8G8_UNorm},
    {kDdpfLuminance, 8, 0xFF, 0, 0, 0, gpu::Format::R8_UNorm},
    {kDdpfLuminance, 8, 0xFF, 0, 0, 0xFF00, gpu::Format::R8G8_UNorm},
    {kDdpfBumpDuDv, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, gpu::Format::R8G8B8A8_SNorm},
    {kDdpfBumpDuDv, 32, 0xFFFF, 0xFFFF0000, 0, 0, gpu::Format::R16G16_SNorm},
    {kDdpfBumpDuDv, 16, 0xFF, 0xFF00, 0, 0, gpu::Format::R8G8_SNorm},
};

struct FourCCFormat {
    std::uint32_t fourCC;
    gpu::Format format;
};

// Several codes may lead to one format. DXT2 and DXT4 mark premultiplied alpha, which DXGI formats
// do not express, so they give the same results as DXT3 and DXT5 and the distinction is lost.
constexpr FourCCFormat kFourCCFormats[] = {
    {MakeFourCC('D', 'X', 'T', '1'), gpu::Format::BC1_UNorm},
    {MakeFourCC('D', 'X', 'T', '2'), gpu::Format::BC2_UNorm},
    {MakeFourCC('D', 'X', 'T', '3'), gpu::Format::BC2_UNorm},
    {MakeFourCC('D', 'X', 'T', '4'), gpu::Format::BC3_UNorm},
    {MakeFourCC('D', 'X', 'T', '5'), gpu::Format::BC3_UNorm},
    {MakeFourCC('A', 'T', 'I', '1'), gpu::Format::BC4_UNorm},
    {MakeFourCC('B', 'C', '4', 'U'), gpu::Format::BC4_UNorm},
    {MakeFourCC('B', 'C', '4', 'S'), gpu::Format::BC4_SNorm},
    {MakeFourCC('A', 'T', 'I', '2'), gpu::Format::BC5_UNorm},
    {MakeFourCC('B', 'C', '5', 'U'), gpu::Format::BC5_UNorm},
    {MakeFourCC('B', 'C', '5', 'S'), gpu::Format::BC5_SNorm},
    {MakeFourCC('R', 'G', 'B', 'G'), gpu::Format::R8G8_B8G8_UNorm},
    {MakeFourCC('G', 'R', 'G', 'B'), gpu::Format::G8R8_G8B8_UNorm},
    {MakeFourCC('Y', 'U', 'Y', '2'), gpu::Format::YUY2},
    // Legacy Direct3D 9 format numbers stored in the FourCC field.
    {36, gpu::Format::R16G16B16A16_UNorm},
    {110, gpu::Format::R16G16B16A16_SNorm},
    {111, gpu::Format::R16_Float},
    {112, gpu::Format::R16G16_Float},
    {113, gpu::Format::R16G16B16A16_Float},
    {114, gpu::Format::R32_Float},
    {115, gpu::Format::R32G32_Float},
    {116, gpu::Format::R32G32B32A32_Float},
};

} // namespace

std::optional<gpu::Format> DdsFormatFromPixelFormat(const DdsPixelFormat& pixelFormat) {
    // Stays 0 when none of the flags is set. No table row has flag 0, so such a description ends
    // in the final `nullopt`.
    std::uint32_t group = 0;
    // Other bits are ignored: flags of 0x41 select the RGB group through 0x40. With both RGB and
    // FourCC set, the masks decide and the FourCC is not looked at.
    for (const std::uint32_t flag : {kDdpfRgb, kDdpfLuminance, kDdpfAlpha, kDdpfBumpDuDv, kDdpfFourCC}) {
        if ((pixelFormat.flags & flag) != 0) {
            group = flag;
            break;
        }
    }
    // Only the bit count is checked here; the masks play no part.
    if (group == kDdpfAlpha) {
        return pixelFormat.rgbBitCount == 8 ? std::optional(gpu::Format::A8_UNorm) : std::nullopt;
    }
    if (group == kDdpfFourCC) {
        for (const FourCCFormat& entry : kFourCCFormats) {
            if (entry.fourCC == pixelFormat.fourCC) {
                return entry.format;
            }
        }
        return std::nullopt;
    }
    for (const MaskedFormat& entry : kMaskedFormats) {
        if (entry.flag == group && entry.bitCount == pixelFormat.rgbBitCount &&
            entry.red == pixelFormat.redMask && entry.green == pixelFormat.greenMask &&
            entry.blue == pixelFormat.blueMask && entry.alpha == pixelFormat.alphaMask) {
            return entry.format;
        }
    }
    return std::nullopt;
}

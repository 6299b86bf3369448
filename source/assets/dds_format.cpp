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

bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
    return !__builtin_mul_overflow(a, b, &product);
}

bool InRange(dxgi::Format format, dxgi::Format first, dxgi::Format last) {
    return format >= first && format <= last;
}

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

Layout LayoutOf(dxgi::Format format) {
    using namespace dxgi;
    if (InRange(format, kBC1Typeless, kBC1UnormSrgb) || InRange(format, kBC4Typeless, kBC4Snorm)) {
        return Layout::kBlock8;
    }
    if (InRange(format, kBC2Typeless, kBC3UnormSrgb) || InRange(format, kBC5Typeless, kBC5Snorm) ||
        InRange(format, kBC6HTypeless, kBC7UnormSrgb)) {
        return Layout::kBlock16;
    }
    switch (format) {
    case kR8G8B8G8Unorm:
    case kG8R8G8B8Unorm:
    case kYUY2:
        return Layout::kPacked4;
    case kY210:
    case kY216:
        return Layout::kPacked8;
    case kNV11:
        return Layout::kNV11;
    case kNV12:
    case k420Opaque:
        return Layout::kPlanarEven2;
    case kP010:
    case kP016:
        return Layout::kPlanarEven4;
    case kP208:
        return Layout::kPlanar2;
    default:
        return Layout::kPlain;
    }
}

// A planar surface: the luma plane plus chroma at half its size.
ResultCode PlanarSize(std::uint64_t rowBytes, std::uint32_t height, DdsSurfaceBytes& size) {
    std::uint64_t luma = 0;
    if (!Multiply(rowBytes, height, luma) || luma > UINT64_MAX - luma / 2) {
        return result::kArithmeticOverflow;
    }
    size = {rowBytes, luma + luma / 2};
    return result::kOk;
}

} // namespace

std::uint32_t DdsBitsPerPixel(dxgi::Format format) {
    return format < kBitsPerPixel.size() ? kBitsPerPixel[format] : 0;
}

ResultCode DdsSurfaceSize(std::uint32_t width, std::uint32_t height, dxgi::Format format,
                          DdsSurfaceBytes& size) {
    if (format == dxgi::kUnknown) {
        return result::kInvalidArgument;
    }
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    std::uint64_t rowBytes = 0;
    std::uint64_t rows = h;
    switch (LayoutOf(format)) {
    case Layout::kBlock8:
    case Layout::kBlock16: {
        // A dimension of 0 has no blocks; any other at least one.
        const std::uint64_t blocksWide = w == 0 ? 0 : std::max<std::uint64_t>(1, (w + 3) / 4);
        rows = h == 0 ? 0 : std::max<std::uint64_t>(1, (h + 3) / 4);
        rowBytes = blocksWide * (LayoutOf(format) == Layout::kBlock8 ? 8 : 16);
        break;
    }
    case Layout::kPacked4:
        rowBytes = 4 * ((w + 1) / 2);
        break;
    case Layout::kPacked8:
        rowBytes = 8 * ((w + 1) / 2);
        break;
    case Layout::kNV11:
        rowBytes = 4 * ((w + 3) / 4);
        rows = h * 2;
        break;
    case Layout::kPlanarEven2:
    case Layout::kPlanarEven4:
        if (height % 2 != 0) {
            return result::kInvalidArgument;
        }
        return PlanarSize((LayoutOf(format) == Layout::kPlanarEven2 ? 2 : 4) * ((w + 1) / 2), height, size);
    case Layout::kPlanar2:
        return PlanarSize(2 * ((w + 1) / 2), height, size);
    case Layout::kPlain: {
        const std::uint32_t bits = DdsBitsPerPixel(format);
        if (bits == 0) {
            return result::kInvalidArgument;
        }
        rowBytes = (w * bits + 7) / 8;
        break;
    }
    }
    std::uint64_t surfaceBytes = 0;
    if (!Multiply(rowBytes, rows, surfaceBytes)) {
        return result::kArithmeticOverflow;
    }
    size = {rowBytes, surfaceBytes};
    return result::kOk;
}

namespace {

struct MaskedFormat {
    std::uint32_t flag;
    std::uint32_t bitCount;
    std::uint32_t red, green, blue, alpha;
    dxgi::Format format;
};

constexpr MaskedFormat kMaskedFormats[] = {
    {kDdpfRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, dxgi::kR8G8B8A8Unorm},
    {kDdpfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, dxgi::kB8G8R8A8Unorm},
    {kDdpfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, dxgi::kB8G8R8X8Unorm},
    {kDdpfRgb, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, dxgi::kR10G10B10A2Unorm},
    {kDdpfRgb, 32, 0xFFFF, 0xFFFF0000, 0, 0, dxgi::kR16G16Unorm},
    {kDdpfRgb, 32, 0xFFFFFFFF, 0, 0, 0, dxgi::kR32Float},
    {kDdpfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, dxgi::kB5G5R5A1Unorm},
    {kDdpfRgb, 16, 0xF800, 0x7E0, 0x1F, 0, dxgi::kB5G6R5Unorm},
    {kDdpfRgb, 16, 0xF00, 0xF0, 0xF, 0xF000, dxgi::kB4G4R4A4Unorm},
    {kDdpfRgb, 16, 0xFF, 0, 0, 0xFF00, dxgi::kR8G8Unorm},
    {kDdpfRgb, 16, 0xFFFF, 0, 0, 0, dxgi::kR16Unorm},
    {kDdpfRgb, 8, 0xFF, 0, 0, 0, dxgi::kR8Unorm},
    {kDdpfLuminance, 16, 0xFFFF, 0, 0, 0, dxgi::kR16Unorm},
    {kDdpfLuminance, 16, 0xFF, 0, 0, 0xFF00, dxgi::kR8G8Unorm},
    {kDdpfLuminance, 8, 0xFF, 0, 0, 0, dxgi::kR8Unorm},
    {kDdpfLuminance, 8, 0xFF, 0, 0, 0xFF00, dxgi::kR8G8Unorm},
    {kDdpfBumpDuDv, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, dxgi::kR8G8B8A8Snorm},
    {kDdpfBumpDuDv, 32, 0xFFFF, 0xFFFF0000, 0, 0, dxgi::kR16G16Snorm},
    {kDdpfBumpDuDv, 16, 0xFF, 0xFF00, 0, 0, dxgi::kR8G8Snorm},
};

struct FourCCFormat {
    std::uint32_t fourCC;
    dxgi::Format format;
};

constexpr FourCCFormat kFourCCFormats[] = {
    {MakeFourCC('D', 'X', 'T', '1'), dxgi::kBC1Unorm},
    {MakeFourCC('D', 'X', 'T', '2'), dxgi::kBC2Unorm},
    {MakeFourCC('D', 'X', 'T', '3'), dxgi::kBC2Unorm},
    {MakeFourCC('D', 'X', 'T', '4'), dxgi::kBC3Unorm},
    {MakeFourCC('D', 'X', 'T', '5'), dxgi::kBC3Unorm},
    {MakeFourCC('A', 'T', 'I', '1'), dxgi::kBC4Unorm},
    {MakeFourCC('B', 'C', '4', 'U'), dxgi::kBC4Unorm},
    {MakeFourCC('B', 'C', '4', 'S'), dxgi::kBC4Snorm},
    {MakeFourCC('A', 'T', 'I', '2'), dxgi::kBC5Unorm},
    {MakeFourCC('B', 'C', '5', 'U'), dxgi::kBC5Unorm},
    {MakeFourCC('B', 'C', '5', 'S'), dxgi::kBC5Snorm},
    {MakeFourCC('R', 'G', 'B', 'G'), dxgi::kR8G8B8G8Unorm},
    {MakeFourCC('G', 'R', 'G', 'B'), dxgi::kG8R8G8B8Unorm},
    {MakeFourCC('Y', 'U', 'Y', '2'), dxgi::kYUY2},
    // Legacy Direct3D 9 format numbers stored in the FourCC field.
    {36, dxgi::kR16G16B16A16Unorm},
    {110, dxgi::kR16G16B16A16Snorm},
    {111, dxgi::kR16Float},
    {112, dxgi::kR16G16Float},
    {113, dxgi::kR16G16B16A16Float},
    {114, dxgi::kR32Float},
    {115, dxgi::kR32G32Float},
    {116, dxgi::kR32G32B32A32Float},
};

} // namespace

std::optional<dxgi::Format> DdsFormatFromPixelFormat(const DdsPixelFormat& pixelFormat) {
    std::uint32_t group = 0;
    for (const std::uint32_t flag : {kDdpfRgb, kDdpfLuminance, kDdpfAlpha, kDdpfBumpDuDv, kDdpfFourCC}) {
        if ((pixelFormat.flags & flag) != 0) {
            group = flag;
            break;
        }
    }
    if (group == kDdpfAlpha) {
        return pixelFormat.rgbBitCount == 8 ? std::optional(dxgi::kA8Unorm) : std::nullopt;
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

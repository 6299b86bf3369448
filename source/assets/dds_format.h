#pragma once

#include "gpu/format.h"
#include "gpu/result.h"

#include <cstdint>
#include <optional>

// The bits of one pixel of a DXGI format, block-compressed formats counted per pixel (BC1 and BC4: 4;
// BC2, BC3, BC5, BC6H and BC7: 8) and planar video formats by their average (NV12, 420_OPAQUE and NV11:
// 12; P010 and P016: 24). 0 for DXGI_FORMAT_UNKNOWN and for every number above 115.
std::uint32_t DdsBitsPerPixel(gpu::Format format);

// The tightly packed size of one surface of `width` x `height` pixels: the bytes of one row (of blocks,
// for block-compressed formats) and of the whole surface. kInvalidArgument for a format without a size
// and for the two-line planar formats (NV12, 420_OPAQUE, P010, P016) at an odd height;
// kArithmeticOverflow when the sizes do not fit 64 bits.
struct DdsSurfaceBytes {
    std::uint64_t rowBytes = 0;
    std::uint64_t surfaceBytes = 0;
};
gpu::Result DdsSurfaceSize(std::uint32_t width, std::uint32_t height, gpu::Format format,
                           DdsSurfaceBytes& size);

// The legacy DDS pixel-format description (the header's pixel-format block, without its size field).
struct DdsPixelFormat {
    std::uint32_t flags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t rgbBitCount = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
};

inline constexpr std::uint32_t kDdpfAlpha = 0x2;
inline constexpr std::uint32_t kDdpfFourCC = 0x4;
inline constexpr std::uint32_t kDdpfRgb = 0x40;
inline constexpr std::uint32_t kDdpfLuminance = 0x20000;
inline constexpr std::uint32_t kDdpfBumpDuDv = 0x80000;

constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
}

// The DXGI format of a file without the DX10 header, or nothing when the description matches no
// supported format. The first flag present in the order RGB, luminance, alpha, bump, FourCC decides
// which group of formats is searched.
std::optional<gpu::Format> DdsFormatFromPixelFormat(const DdsPixelFormat& pixelFormat);

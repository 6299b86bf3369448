#pragma once

#include "assets/dds_format.h"
#include "gpu/result.h"

#include <cstdint>
#include <span>

enum class DdsDimension : std::uint32_t {
    kTexture1D = 2,
    kTexture2D = 3,
    kTexture3D = 4,
};

// What a DDS file describes, checked against the formats and limits the device supports.
struct DdsDescription {
    DdsDimension dimension = DdsDimension::kTexture2D;
    gpu::Format format = gpu::Format::Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 0;
    std::uint32_t arraySize = 0; // for cubes six per cube: the number of 2D faces
    bool isCube = false;
    std::span<const std::byte> data; // the texels: every item's levels, largest first
};

// The size of the header without and with the DX10 extension.
inline constexpr std::size_t kDdsHeaderSize = 128;
inline constexpr std::size_t kDdsDx10HeaderSize = 148;

// The limits the device accepts.
inline constexpr std::uint32_t kDdsMaxMipCount = 15;
inline constexpr std::uint32_t kDdsMaxArraySize = 2048;
inline constexpr std::uint32_t kDdsMax1DWidth = 16384;
inline constexpr std::uint32_t kDdsMax2DSize = 16384;
inline constexpr std::uint32_t kDdsMax3DSize = 2048;

// Reads and checks the headers of a whole DDS file held in `file`:
//   kFail          shorter than its headers, 4 GiB or more, wrong magic, header or pixel-format size;
//   kInvalidData   a DX10 array size of 0, a 1D texture with a height, a volume without a depth flag;
//   kNotSupported  a format that cannot be sized or used at this size, an unknown dimension, a legacy
//                  cube map without all six faces, a volume array, or a size beyond the limits.
// On success `description.data` is the part of `file` after the headers.
gpu::Result ReadDdsHeader(std::span<const std::byte> file, DdsDescription& description);

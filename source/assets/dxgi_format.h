/*
 * Gives names to format numbers as plain 32-bit unsigned constants, so a number taken from a file
 * header can be compared with them directly, without a cast. The numbers are fixed by the file
 * format and must not be renumbered. The list has gaps, so code must not treat neighbouring
 * constants as a continuous range.
 */
#pragma once

#include <cstdint>

// Texture formats by their DXGI numbers, the numbering DDS files carry. Only the formats that the DDS
// reader names are listed; every other number is still a valid format value.
namespace dxgi {

using Format = std::uint32_t;

// Zero stands for no known format, so a zeroed format field compares equal to it.
inline constexpr Format kUnknown = 0;
inline constexpr Format kR32G32B32A32Float = 2;
inline constexpr Format kR16G16B16A16Float = 10;
inline constexpr Format kR16G16B16A16Unorm = 11;
inline constexpr Format kR16G16B16A16Snorm = 13;
inline constexpr Format kR32G32Float = 16;
inline constexpr Format kR10G10B10A2Unorm = 24;
// The BC formats store blocks of 4 x 4 pixels, so sizes count blocks, not pixels. BC1 and BC4 take
// 8 bytes a block, the other BC formats 16: a 256 x 256 BC1 level is 64 x 64 blocks, or 32768
// bytes.
inline constexpr Format kR8G8B8A8Unorm = 28;
inline constexpr Format kR8G8B8A8Snorm = 31;
inline constexpr Format kR16G16Float = 34;
inline constexpr Format kR16G16Unorm = 35;
inline constexpr Format kR16G16Snorm = 37;
inline constexpr Format kR32Float = 41;
inline constexpr Format kR32Uint = 42;
inline constexpr Format kR8G8Unorm = 49;
inline constexpr Format kR8G8Snorm = 51;
inline constexpr Format kR16Float = 54;
inline constexpr Format kR16Unorm = 56;
inline constexpr Format kR8Unorm = 61;
inline constexpr Format kA8Unorm = 65;
inline constexpr Format kR8G8B8G8Unorm = 68;
inline constexpr Format kG8R8G8B8Unorm = 69;
inline constexpr Format kBC1Typeless = 70;
inline constexpr Format kBC1Unorm = 71;
inline constexpr Format kBC1UnormSrgb = 72;
inline constexpr Format kBC2Typeless = 73;
inline constexpr Format kBC2Unorm = 74;
inline constexpr Format kBC2UnormSrgb = 75;
inline constexpr Format kBC3Typeless = 76;
inline constexpr Format kBC3Unorm = 77;
inline constexpr Format kBC3UnormSrgb = 78;
inline constexpr Format kBC4Typeless = 79;
inline constexpr Format kBC4Unorm = 80;
inline constexpr Format kBC4Snorm = 81;
inline constexpr Format kBC5Typeless = 82;
inline constexpr Format kBC5Unorm = 83;
inline constexpr Format kBC5Snorm = 84;
inline constexpr Format kB5G6R5Unorm = 85;
inline constexpr Format kB5G5R5A1Unorm = 86;
inline constexpr Format kB8G8R8A8Unorm = 87;
// Same four bytes a pixel as the format above, but the fourth byte carries no alpha.
inline constexpr Format kB8G8R8X8Unorm = 88;
inline constexpr Format kBC6HTypeless = 94;
inline constexpr Format kBC6HUf16 = 95;
inline constexpr Format kBC6HSf16 = 96;
inline constexpr Format kBC7Typeless = 97;
inline constexpr Format kBC7Unorm = 98;
inline constexpr Format kBC7UnormSrgb = 99;
// From here on come mostly video formats, several of them planar, so one bytes-per-pixel figure
// does not describe them all.
inline constexpr Format kNV12 = 103;
inline constexpr Format kP010 = 104;
inline constexpr Format kP016 = 105;
inline constexpr Format k420Opaque = 106;
inline constexpr Format kYUY2 = 107;
inline constexpr Format kY210 = 108;
inline constexpr Format kY216 = 109;
inline constexpr Format kNV11 = 110;
inline constexpr Format kAI44 = 111;
inline constexpr Format kIA44 = 112;
inline constexpr Format kP8 = 113;
inline constexpr Format kA8P8 = 114;
inline constexpr Format kB4G4R4A4Unorm = 115;
inline constexpr Format kP208 = 130;

} // namespace dxgi

#pragma once

#include "assets/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Uncompressed 32-bit TGA images as the demo ships them. Of the 18-byte header only the width (bytes
// 12-13), the height (bytes 14-15) and the bits per pixel (byte 16) are read; the pixels are taken to
// follow the header directly as width x height blue-green-red-alpha quadruples, one stored row after
// another. The ID field, colour map, image type and origin bit are ignored: the caller says whether
// the stored row order is kept.
inline constexpr std::size_t kTargaHeaderSize = 18;

// The largest pixel block accepted: its byte count must fit a signed 32-bit count.
inline constexpr std::uint64_t kTargaMaxPixelBytes = 0x7FFFFFFF;

// The pixel conversion: stored BGRA to RGBA, with output row r taken from stored row r when
// `keepRowOrder` is true, and from stored row height - 1 - r otherwise. `stored` and `rgba` each hold
// width x height x 4 bytes.
void ConvertTargaPixels(const std::byte* stored, std::uint32_t width, std::uint32_t height, bool keepRowOrder,
                        std::uint8_t* rgba);

// Reads header and pixels from `source` and converts them into `pixels` (RGBA). `width` and `height`
// are set from the header as soon as it is read, before anything is checked. Fails when the header or
// the pixel block is cut short, when the bits per pixel are not 32, or when the pixel block would
// exceed kTargaMaxPixelBytes; no buffer is sized beyond the bytes the source holds.
bool ReadTarga(ByteSource& source, bool keepRowOrder, std::int32_t& width, std::int32_t& height,
               std::vector<std::uint8_t>& pixels);

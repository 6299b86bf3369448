#pragma once

#include "gpu/format.h"

#include <cstddef>
#include <cstdint>

namespace gpu {

// Our own decoder of block-compressed textures, used where sampling compressed data is slow
// (software rasterisers): BC1, BC2, BC3 and BC7 decode to 8-bit RGBA (sRGB variants keep their
// encoded bytes), BC4 to one byte per texel and BC5 to two (signed bytes for the SNORM formats),
// BC6H to four half floats (alpha 1).
// Rounding follows the driver's own decode, so both routes give the same texels.

// True when DecodeBlocks handles `format`.
bool CanDecodeBlocks(Format format);

// Bytes per decoded texel of `format` (8, 4, 2 or 1); 0 when DecodeBlocks does not handle it.
unsigned DecodedTexelBytes(Format format);

// Decodes a `width` x `height` image from its tightly packed rows of blocks into tightly packed
// texels (`width * height * DecodedTexelBytes(format)` bytes). Large images are split by rows of
// blocks over the machine's cores. False (and nothing written) when the format is not handled or
// `blockBytes` is too small for the image.
bool DecodeBlocks(Format format, const std::uint8_t* blocks, std::size_t blockBytes, std::uint32_t width,
                  std::uint32_t height, std::uint8_t* texels);

// Decodes the rows of blocks from `firstRow` up to (not including) `endRow` of the same image into
// their place in `texels`; the caller has checked the sizes (as DecodeBlocks does). Rows decode
// independently, so any split of an image over threads gives the same texels.
void DecodeBlockRows(Format format, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                     std::uint32_t firstRow, std::uint32_t endRow, std::uint8_t* texels);

} // namespace gpu

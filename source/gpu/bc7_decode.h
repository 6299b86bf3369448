#pragma once

#include <cstddef>
#include <cstdint>

namespace gpu {

// Decodes one 16-byte BC7 block into its 4 x 4 texels of 8-bit RGBA: four rows of 16 bytes,
// `rowStride` bytes apart (16 for a block of its own, the image's row bytes to write in place).
// The mode is looked at once per block: each mode has its own code path with its field widths
// fixed at compile time, and texels are read from small per-block palettes, so the per-texel work
// is two table look-ups. Rounding is the driver's: ((64 - w) * e0 + w * e1 + 32) >> 6.
void DecodeBc7Block(const std::uint8_t* block, std::uint8_t* out, std::size_t rowStride);

} // namespace gpu

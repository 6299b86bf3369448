#pragma once

#include <cstdint>

namespace gpu_test {

// Decodes one BC7 block into 4 x 4 RGBA8 texels, row by row, one field and one channel at a time:
// slow but plain, the yardstick for the fast decoder.
void DecodeBc7BlockReference(const std::uint8_t* block, std::uint8_t* out);

} // namespace gpu_test

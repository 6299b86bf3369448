#pragma once

#include <cstdint>

namespace gpu_test {

// Decodes one BC7 block into 4 x 4 RGBA8 texels, row by row, one field and one channel at a time:
// slow but plain, the yardstick for the fast decoder and the decoder the tests of the generated
// pictures read their blocks with (it shares nothing with the generator's encoder). Every mode is
// decoded; false for the reserved encoding (no mode bit), which decodes to zero in every channel.
bool DecodeBc7BlockReference(const std::uint8_t* block, std::uint8_t* out);

} // namespace gpu_test

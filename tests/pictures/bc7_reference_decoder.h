#pragma once

#include <cstdint>

namespace pictures_test {

// An independent BC7 block decoder, written from the published block format for the tests: it
// shares no code or tables with the generator's encoder. It knows every mode with one or two
// subsets (1, 3, 4, 5, 6, 7); blocks of the three-subset modes 0 and 2, and the reserved mode
// byte, are reported as not decoded.
bool DecodeBc7Block(const std::uint8_t block[16], std::uint8_t rgba[64]);

} // namespace pictures_test

#pragma once

#include <cstdint>
#include <vector>

namespace capture_test {

// The music as the decoder gives it (interleaved stereo), from the file the archive was packed from.
std::vector<std::int16_t> DecodedMusic();

// Sample frames [first, end) of interleaved stereo samples.
std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& samples, std::int64_t first, std::int64_t end);

} // namespace capture_test

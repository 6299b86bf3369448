#pragma once

#include <cstdint>
#include <vector>

#include "synth/stereo_buffer.h"

namespace music {

// Encodes with LAME as constant-bit-rate joint-stereo MPEG-1 Layer III at the buffer's rate,
// with a LAME/Info header frame so decoders know the exact length and encoder delay.
// Throws std::runtime_error when the encoder refuses the settings or the data.
std::vector<std::uint8_t> EncodeMp3(const StereoBuffer& audio, int kilobitsPerSecond);

}  // namespace music

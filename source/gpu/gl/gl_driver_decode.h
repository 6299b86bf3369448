#pragma once

#include "gpu/gl/gl_formats.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpu {

// Decodes a `width` x `height` image of tightly packed blocks of a block-compressed format through
// the driver: the blocks go to a scratch texture whose texels are read back in the format's decoded
// pixel format and type, tightly packed. Used for the formats our own decoder does not handle, and
// as the reference our decoder is checked against. Needs a current context; empty on failure.
std::vector<std::uint8_t> DecodeBlocksWithDriver(const GlTextureFormat& format, const void* blocks,
                                                 std::size_t blockBytes, std::uint32_t width,
                                                 std::uint32_t height);

} // namespace gpu

#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pictures::bc7 {

// BC7 (BPTC) block compression for opaque pictures, written from the published block format.
// Each 4x4 block is tried in several modes and the one closest to the source is kept:
//   mode 6 - one colour line with 16 levels (smooth gradients, most of the sky);
//   mode 5 - one colour line with 4 levels and exact 8-bit alpha (flat areas, exact black);
//   mode 1 - two colour lines, 8 levels each, 64 partition shapes (a star over a gradient);
//   mode 3 - two colour lines with finer end points and 4 levels each (sharp two-tone edges).
// Alpha is always 255.

struct BlockResult {
    std::array<std::uint8_t, 16> bits{};
    std::array<std::uint8_t, 64> decoded{};  // the block as a decoder will reproduce it, RGBA
    std::uint32_t squaredError = 0;          // over R, G and B
    int mode = -1;
};

// rgba: the 16 texels of the block, row by row, 4 bytes each.
BlockResult EncodeBlock(const std::uint8_t* rgba);

struct ImageResult {
    std::vector<std::uint8_t> blocks;   // 16 bytes per block, blocks row by row
    std::vector<std::uint8_t> decoded;  // RGBA, same size as the source
    std::uint64_t squaredError = 0;
    std::array<std::uint64_t, 8> modeCounts{};
};

// Encodes a width x height RGBA picture (dimensions of 1, 2 or any multiple of 4; smaller
// pictures are padded by repeating their edge texels) on all cores.
ImageResult EncodeImage(const std::uint8_t* rgba, int width, int height);

// Partition shapes for two subsets, one bit per texel (bit i set: texel i is in subset 1), and
// the texel whose index drops its top bit in subset 1.
extern const std::uint16_t kTwoSubsetPartitions[64];
extern const std::uint8_t kTwoSubsetAnchors[64];

} // namespace pictures::bc7

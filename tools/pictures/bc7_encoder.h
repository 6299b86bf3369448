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

// What a block is made of, so that a later block can take over its end points or its indices.
struct BlockParts {
    int partition = 0;                 // two-subset modes only
    int endPoints[2][2][3] = {};       // [subset][end][channel], quantised
    int pBits[2][2] = {};              // [subset][end]
    std::array<std::uint8_t, 16> index{};
};

struct BlockResult {
    std::array<std::uint8_t, 16> bits{};
    std::array<std::uint8_t, 64> decoded{};  // the block as a decoder will reproduce it, RGBA
    std::uint32_t squaredError = 0;          // over R, G and B
    int mode = -1;
    BlockParts parts;
    // Where the block's mean ended from its source's, per channel, in sixteenths of a level (set
    // by EncodeImage for the blocks it chooses).
    int meanShift[3] = {};
};

// rgba: the 16 texels of the block, row by row, 4 bytes each.
BlockResult EncodeBlock(const std::uint8_t* rgba);

// The reference's mode, partition and end points with the indices that suit these texels best
// (the anchor texels keep to the half of the palette they can store, so the end points stay
// byte for byte those of the reference).
BlockResult EncodeWithEndPointsOf(const BlockResult& reference, const std::uint8_t* rgba);
// The reference's mode, partition, p-bits and indices with the end points that suit these
// texels best.
BlockResult EncodeWithIndicesOf(const BlockResult& reference, const std::uint8_t* rgba);

struct ImageResult {
    std::vector<std::uint8_t> blocks;   // 16 bytes per block, blocks row by row
    std::vector<std::uint8_t> decoded;  // RGBA, same size as the source
    std::uint64_t squaredError = 0;
    std::array<std::uint64_t, 8> modeCounts{};
    std::uint64_t blocksReused = 0;     // blocks that took over a whole earlier block
    std::uint64_t partsReused = 0;      // blocks that took over an earlier block's end points or indices
};

struct RateOptions {
    // Squared error (summed over a block's 48 colour values) accepted for every bit a choice is
    // expected to save after deflate. 0: every block is simply its closest encoding.
    double errorPerBit = 0;
    // No texel channel of a block may end further than this from the source than the block's
    // closest encoding would.
    int maxExtraError = 4;
    // Nor may it swing about its own mean further than the source swings about its mean, by
    // more than this many sixteenths of a level (or than its closest encoding does): a block
    // taken over where its pattern does not belong would repeat into a visible grid.
    int maxAddedPattern = 16;
    // Nor may its mean, in any channel, end further from the source's mean than this many
    // sixteenths of a level (or than its closest encoding does).
    int maxMeanShift = 16 * 255;
    // Nor may that shift, in any channel, differ from the shift of the block to its left or
    // above by more than this (or than its closest encoding's does): neighbouring blocks that
    // end on different sides of a smooth source part along a straight edge, and rows of blocks
    // taken over one after the other would show as streaks.
    int maxShiftStep = 16 * 255;
    // Each block is also offered as one flat colour, the mean of its source, not only as blocks
    // taken over from earlier ones.
    bool offerFlatBlocks = false;
    // The blocks along the picture's edges keep their closest encoding: where the picture meets
    // another one encoded apart (the faces of a cube), both sides then agree with their sources,
    // and the edge shows no step that neither side has.
    bool closestAtEdges = false;
};

// Encodes a width x height RGBA picture (dimensions of 1, 2 or any multiple of 4; smaller
// pictures are padded by repeating their edge texels) on all cores. With a rate weight, each
// block is chosen among its closest encoding and ones that repeat bytes of blocks just before it
// (a whole block, its end points or its indices), by error plus the weight times the bits deflate
// is expected to spend. The picture is cut into bands of rows encoded one after the other inside
// a band, so the result is the same whatever the number of threads.
ImageResult EncodeImage(const std::uint8_t* rgba, int width, int height, const RateOptions& options = {});

// Partition shapes for two subsets, one bit per texel (bit i set: texel i is in subset 1), and
// the texel whose index drops its top bit in subset 1.
extern const std::uint16_t kTwoSubsetPartitions[64];
extern const std::uint8_t kTwoSubsetAnchors[64];

} // namespace pictures::bc7

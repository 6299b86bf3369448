#pragma once

#include "bc7_encoder.h"
#include "image.h"
#include "sky.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pictures {

// Squared error a level-0 sky block may give up for each bit it saves after deflate (see
// bc7::RateOptions); set so that level 0 of every face stays above 48 dB against its source.
constexpr double kSkyErrorPerBit = 12;
// The same for the smaller levels, which the demo never samples (its sky sampler stops at level
// 0): each is made of flat blocks that keep the light of the averages of level 0 within a few levels.
constexpr double kSkyMipErrorPerBit = 200;
// How far, in sixteenths of a level, a level-0 block's mean may end from its source's in any
// channel (or between channels). Under a whole level a block cannot stand in for a neighbour a
// level brighter or darker, so rows of blocks taken over end where the source's level steps and
// the steps keep the source's own contours. At 24 (1.5 levels) each row ran on by itself and the
// darkest sky showed thin horizontal streaks, 0.2 MB smaller after deflate.
constexpr int kSkyMaxMeanShift = 12;
// Level-0 blocks are also offered as one flat colour, the rounded mean of their source: with the
// tighter shift above, the flat colours of a smooth gradient are what repeats (0.09 MB less).
constexpr bool kSkyOfferFlatBlocks = true;
// Levels 1 and 2, which neither the demo nor the previews show, weigh their bytes ten times as
// heavily, within the same twenty levels: 0.04 MB less after deflate.
constexpr double kSkyUnshownLevelErrorPerBit = 2000;
// From this level down, with a rate weight, each block inside a face is one flat colour.
constexpr int kSkyFirstFlatLevel = 1;

struct SkyCube {
    std::vector<std::uint8_t> dds;               // the whole file
    std::array<std::array<double, kSkyMipLevels>, 6> levelPsnr{};  // every level of every face
    std::uint64_t blocks = 0, blocksReused = 0, partsReused = 0;
    double encodeSeconds = 0;                    // wall time spent in the BC7 encoder
    std::array<std::uint64_t, 8> modeCounts{};   // blocks per BC7 mode, all faces and levels
    std::array<Image, 6> previewFaces;           // decoded level 3 (256 x 256) of each face
    std::array<Image, 6> sourceFaces;            // uncompressed level 0, kept for the previews
    std::array<Image, 6> decodedFaces;           // decoded level 0
};

// Renders the six faces, builds each face's mip chain (2 x 2 averages of linear radiance) and
// compresses every level to BC7, then lays the result out as a DDS file: DX10 header, BC7_UNORM,
// a 2D texture flagged as a cube, six faces of 12 levels each.
SkyCube BuildSkyCube(const StarSky& sky, double errorPerBit = kSkyErrorPerBit);

// How the blocks of a level are weighed: level 0 by the given weight, the smaller ones for size.
bc7::RateOptions SkyLevelRate(int mip, double errorPerBit);

std::vector<std::uint8_t> DdsHeader(int size, int mipLevels);

// Peak signal-to-noise ratio of 8-bit values for a mean squared error (99 dB when exact).
double Psnr(double meanSquaredError);

} // namespace pictures

#pragma once

#include "image.h"
#include "sky.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pictures {

struct SkyCube {
    std::vector<std::uint8_t> dds;               // the whole file
    std::array<double, 6> psnr{};                // level 0 of each face, BC7 against the source
    std::array<std::uint64_t, 8> modeCounts{};   // blocks per BC7 mode, all faces and levels
    std::array<Image, 6> previewFaces;           // decoded level 3 (256 x 256) of each face
    std::array<Image, 6> sourceFaces;            // uncompressed level 0, kept for the previews
    std::array<Image, 6> decodedFaces;           // decoded level 0
};

// Renders the six faces, builds each face's mip chain (2 x 2 averages of linear radiance) and
// compresses every level to BC7, then lays the result out as a DDS file: DX10 header, BC7_UNORM,
// a 2D texture flagged as a cube, six faces of 12 levels each.
SkyCube BuildSkyCube(const StarSky& sky);

std::vector<std::uint8_t> DdsHeader(int size, int mipLevels);

} // namespace pictures

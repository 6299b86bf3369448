#pragma once

#include "image.h"

#include <vector>

namespace pictures {

// One mip level: its colour channels (alpha is 255 everywhere in the demo's textures).
struct TextureLevel {
    int width = 0;
    int height = 0;
    std::vector<double> rgb;
};
// Every mip level of a texture down to 1 x 1, as the GPU makes them from a TGA texture: each the
// 2 x 2 average of the one above, kept in 8 bits.
std::vector<TextureLevel> MipLevels(const Image& texture);

// PSNR of one level against another of the same size over the rows `taken` marks (every row when
// it is empty): 99 dB where they are equal, NaN where no row is taken.
double RowsPsnr(const TextureLevel& a, const TextureLevel& b, const std::vector<bool>& taken = {});

// PSNR of a texture against the picture it was made from at every mip level. 99 dB where the two
// are equal.
std::vector<double> LevelPsnr(const Image& texture, const Image& source);

} // namespace pictures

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

// PSNR of a texture against the picture it was made from at every mip level. 99 dB where the two
// are equal.
std::vector<double> LevelPsnr(const Image& texture, const Image& source);

} // namespace pictures

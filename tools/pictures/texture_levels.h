#pragma once

#include "image.h"

#include <vector>

namespace pictures {

// PSNR of a texture against the picture it was made from at every mip level, each level the 2 x 2
// average of the one above (as the GPU makes them from a TGA texture), down to 1 x 1. 99 dB where
// the two are equal.
std::vector<double> LevelPsnr(const Image& texture, const Image& source);

} // namespace pictures

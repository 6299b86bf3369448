#pragma once

#include "gpu/device.h"

#include <array>
#include <string>

namespace capture_test {

// How far a picture is from its reference, per colour channel (red, green, blue): the mean absolute
// difference over all pixels, and the largest difference between the averages of blocks of
// block x block pixels. Blocks forgive what renderers legitimately do differently (the exact pixels
// an edge covers, multisample patterns, filtering rounding) and still catch anything misplaced,
// missing or wrongly coloured that is bigger than a few pixels.
struct ImageDifference {
    std::array<double, 3> mean{};
    std::array<double, 3> blockMax{};
};

ImageDifference Compare(const gpu::Image& picture, const gpu::Image& reference, int block);

struct Tolerance {
    double mean;
    double blockMax;
};

// Empty when within the tolerance, else what is off, for the test's message.
std::string Exceeds(const ImageDifference& difference, const Tolerance& tolerance);

// The mean of each colour channel over the picture, 0 to 255.
std::array<double, 3> MeanColour(const gpu::Image& picture);

} // namespace capture_test

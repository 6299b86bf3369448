/*
 * Turns two pictures into a few numbers per colour channel and those numbers into a test message.
 * Compare gathers absolute differences for the whole picture and signed ones per block in one
 * pass, then divides by the pixel counts; Exceeds sets the result against a tolerance. MeanColour
 * looks at a single picture and is independent of both.
 */
#include "image_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace capture_test {

// The size is read from picture alone, so reference must have the same one. block must be at least
// 1, and the picture must not be empty, as the means divide by its pixel count.
ImageDifference Compare(const gpu::Image& picture, const gpu::Image& reference, int block) {
    ImageDifference difference;
    const std::uint32_t width = picture.width;
    const std::uint32_t height = picture.height;
    // Rounded up, so a part block at the edge gets its own cell: width 37 with block 16 gives 3
    // columns, the last 5 pixels wide.
    const auto blocksX = (width + static_cast<std::uint32_t>(block) - 1) / static_cast<std::uint32_t>(block);
    const auto blocksY = (height + static_cast<std::uint32_t>(block) - 1) / static_cast<std::uint32_t>(block);
    std::vector<std::array<double, 3>> sums(std::size_t{blocksX} * blocksY);
    std::vector<int> counts(sums.size(), 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = (std::size_t{y} * width + x) * 4;
            const std::size_t cell = std::size_t{y / static_cast<std::uint32_t>(block)} * blocksX +
                                     x / static_cast<std::uint32_t>(block);
            for (int c = 0; c < 3; ++c) {
                const double d = static_cast<double>(picture.pixels[at + static_cast<std::size_t>(c)]) -
                                 static_cast<double>(reference.pixels[at + static_cast<std::size_t>(c)]);
                difference.mean[static_cast<std::size_t>(c)] += std::fabs(d);
                // The sign is kept, so +40 and -40 in one block cancel to 0, while the mean above
                // counts 40 for both.
                sums[cell][static_cast<std::size_t>(c)] += d;
            }
            ++counts[cell];
        }
    }
    const double pixels = static_cast<double>(width) * height;
    for (std::size_t c = 0; c < 3; ++c) {
        difference.mean[c] /= pixels;
        for (std::size_t cell = 0; cell < sums.size(); ++cell) {
            difference.blockMax[c] =
                std::max(difference.blockMax[c], std::fabs(sums[cell][c]) / counts[cell]);
        }
    }
    return difference;
}

std::string Exceeds(const ImageDifference& difference, const Tolerance& tolerance) {
    std::string said;
    const char* names[] = {"red", "green", "blue"};
    for (std::size_t c = 0; c < 3; ++c) {
        char line[160];
        // Being exactly at a limit passes; going over either one reports the channel.
        if (difference.mean[c] > tolerance.mean || difference.blockMax[c] > tolerance.blockMax) {
            std::snprintf(line, sizeof line,
                          "%s: mean %.2f (at most %.2f), block maximum %.1f (at most %.1f); ", names[c],
                          difference.mean[c], tolerance.mean, difference.blockMax[c], tolerance.blockMax);
            said += line;
        }
    }
    return said;
}

std::array<double, 3> MeanColour(const gpu::Image& picture) {
    std::array<double, 3> mean{};
    for (std::size_t at = 0; at + 3 < picture.pixels.size(); at += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            mean[c] += picture.pixels[at + c];
        }
    }
    const double pixels = static_cast<double>(picture.width) * picture.height;
    for (double& channel : mean) {
        channel /= pixels;
    }
    return mean;
}

} // namespace capture_test

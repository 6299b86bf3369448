/*
 * Builds the mip chain of an image and measures, level by level, how far one image's chain lies
 * from another's. MipLevels copies the colour channels and halves them until both sides are 1;
 * LevelPsnr does this for both images and hands each pair of levels to RowsPsnr. Values stay on
 * the 0 to 255 scale as doubles, three to a pixel with packed rows, and the index arithmetic here
 * relies on that layout.
 */
#include "texture_levels.h"

#include "sky_cube.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictures {

namespace {

// Colour channels only: alpha is 255 everywhere in the demo's textures.
std::vector<double> Channels(const Image& image) {
    std::vector<double> out(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * image.height; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            out[i * 3 + c] = image.rgba[i * 4 + c];
        }
    }
    return out;
}

// The next smaller level: odd sizes drop their last row or column, as the GPU's box filter does.
std::vector<double> Halve(const std::vector<double>& level, int width, int height, int& newWidth, int& newHeight) {
    // A side that has reached 1 stays there while the other goes on shrinking: 8 x 2 becomes 4 x
    // 1, 2 x 1, then 1 x 1.
    newWidth = std::max(1, width / 2);
    newHeight = std::max(1, height / 2);
    std::vector<double> out(static_cast<std::size_t>(newWidth) * newHeight * 3);
    for (int y = 0; y < newHeight; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                int count = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp acts when a side is already 1: the second sample repeats the
                        // first, so the average is unchanged. At width 5 the highest sx is 3, so
                        // column 4 is not read.
                        const int sx = std::min(width - 1, 2 * x + dx), sy = std::min(height - 1, 2 * y + dy);
                        // Samples 1, 2, 2, 1 sum to 6, average 1.5 and are stored as 2; the next
                        // level starts from that rounded value.
                        sum += level[(static_cast<std::size_t>(sy) * width + sx) * 3 + static_cast<std::size_t>(c)];
                        ++count;
                    }
                }
                // Each level is stored in 8 bits, as the GPU keeps it.
                out[(static_cast<std::size_t>(y) * newWidth + x) * 3 + static_cast<std::size_t>(c)] = std::floor(sum / count + 0.5);
            }
        }
    }
    return out;
}

} // namespace

std::vector<TextureLevel> MipLevels(const Image& texture) {
    std::vector<TextureLevel> levels;
    levels.push_back({texture.width, texture.height, Channels(texture)});
    while (levels.back().width > 1 || levels.back().height > 1) {
        // This reference points into the vector, so it must not be used after the push_back below,
        // which may move the elements.
        const TextureLevel& above = levels.back();
        TextureLevel next;
        next.rgb = Halve(above.rgb, above.width, above.height, next.width, next.height);
        levels.push_back(std::move(next));
    }
    return levels;
}

double RowsPsnr(const TextureLevel& a, const TextureLevel& b, const std::vector<bool>& taken) {
    double squared = 0;
    std::size_t count = 0;
    const std::size_t row = static_cast<std::size_t>(a.width) * 3;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        if (taken.empty() || taken[i / row]) {
            squared += (a.rgb[i] - b.rgb[i]) * (a.rgb[i] - b.rgb[i]);
            ++count;
        }
    }
    if (count == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Levels hold whole numbers, so a sum this small means equal rows, and Psnr is not asked about
    // a zero error.
    return squared < 1e-9 ? 99.0 : Psnr(squared / static_cast<double>(count));
}

std::vector<double> LevelPsnr(const Image& texture, const Image& source) {
    const std::vector<TextureLevel> a = MipLevels(texture), b = MipLevels(source);
    std::vector<double> psnr;
    // Both images must have the same size, because b is indexed by a's levels and a's values.
    for (std::size_t level = 0; level < a.size(); ++level) {
        psnr.push_back(RowsPsnr(a[level], b[level]));
    }
    return psnr;
}

} // namespace pictures

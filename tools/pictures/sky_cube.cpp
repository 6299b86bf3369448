#include "sky_cube.h"

#include "bc7_encoder.h"
#include "parallel.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace pictures {

namespace {

// Shifting out the low byte first gives the little-endian order DDS needs on any host: 124 becomes
// 7C 00 00 00. The buffer is not grown, so it must already hold offset + 4 bytes.
void Put32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::vector<std::uint8_t> ToBytes(const std::vector<float>& linear, int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(size) * size; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            rgba[i * 4 + c] = EncodeSkyValue(linear[i * 3 + c]);
        }
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

// Each 4 x 4 block but those along the edges made one colour, the mean of its light: the smaller
// levels are never sampled by the demo, and a flat block costs deflate a few bytes where a
// detailed one costs sixteen. The edges keep their texels so that neighbouring faces still meet.
std::vector<std::uint8_t> ToFlatBlocks(const std::vector<float>& linear, int size) {
    std::vector<std::uint8_t> rgba = ToBytes(linear, size);
    const int blocks = size / 4;
    for (int by = 1; by + 1 < blocks; ++by) {
        for (int bx = 1; bx + 1 < blocks; ++bx) {
            for (std::size_t c = 0; c < 3; ++c) {
                float sum = 0;
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 4; ++x) {
                        sum += linear[(static_cast<std::size_t>(by * 4 + y) * size + bx * 4 + x) * 3 + c];
                    }
                }
                const std::uint8_t flat = EncodeSkyValue(sum / 16);
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 4; ++x) {
                        rgba[(static_cast<std::size_t>(by * 4 + y) * size + bx * 4 + x) * 4 + c] = flat;
                    }
                }
            }
        }
    }
    return rgba;
}

Image ToImage(const std::vector<std::uint8_t>& rgba, int size) {
    Image image(size, size);
    image.rgba = rgba;
    return image;
}

} // namespace

double Psnr(double meanSquaredError) {
    return meanSquaredError > 0 ? 10.0 * std::log10(255.0 * 255.0 / meanSquaredError) : 99.0;
}

// The 148 bytes are the 4-byte magic, the 124-byte header and the 20-byte DX10 extension, which
// starts at offset 128. Fields not set here stay zero.
std::vector<std::uint8_t> DdsHeader(int size, int mipLevels) {
    std::vector<std::uint8_t> h(148, 0);
    std::memcpy(h.data(), "DDS ", 4);
    Put32(h, 4, 124);
    Put32(h, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);  // caps, height, width, pixel format, mips, linear size
    Put32(h, 12, static_cast<std::uint32_t>(size));
    Put32(h, 16, static_cast<std::uint32_t>(size));
    // BC7 stores each 4 x 4 block in 16 bytes, so a size of 2048 gives 512 * 512 * 16 = 4194304.
    Put32(h, 20, static_cast<std::uint32_t>(size / 4) * static_cast<std::uint32_t>(size / 4) * 16u);  // top level bytes
    Put32(h, 24, 0);
    Put32(h, 28, static_cast<std::uint32_t>(mipLevels));
    Put32(h, 76, 32);
    Put32(h, 80, 0x4);  // four-character code follows
    std::memcpy(&h[84], "DX10", 4);
    Put32(h, 108, 0x1000 | 0x8 | 0x400000);  // texture, complex, mip map
    Put32(h, 112, 0x200 | 0xFC00);           // cube map with all six faces
    Put32(h, 128, 98);                       // DXGI_FORMAT_BC7_UNORM
    Put32(h, 132, 3);                        // TEXTURE2D
    Put32(h, 136, 0x4);                      // TEXTURECUBE
    Put32(h, 140, 1);                        // one cube
    Put32(h, 144, 0);
    return h;
}

bc7::RateOptions SkyLevelRate(int mip, double errorPerBit) {
    bc7::RateOptions rate;
    rate.errorPerBit = errorPerBit;
    rate.closestAtEdges = true;
    if (errorPerBit <= 0) {
        return rate;  // every block its closest encoding, at every level
    }
    if (mip == 0) {
        // What the demo shows. Across its smooth, dark background the blocks taken over add no
        // pattern the source has not: a pattern repeated block after block, however faint,
        // shows as a weave. Neighbours may not end further than a level apart in their shift,
        // which would part rows of blocks taken over one after the other along a straight edge.
        rate.maxMeanShift = kSkyMaxMeanShift;
        rate.maxShiftStep = 16;
        rate.maxAddedPattern = 8;
        rate.offerFlatBlocks = kSkyOfferFlatBlocks;
        return rate;
    }
    // Never sampled (the sky's sampler stops at level 0): the smaller levels are flat blocks that
    // keep the light of their texels within eight levels, so that the previews, made from level
    // 3, show the sky and its stars; levels 1 and 2, which nothing shows, within twenty.
    rate.errorPerBit = mip <= 2 ? kSkyUnshownLevelErrorPerBit : kSkyMipErrorPerBit;
    rate.maxExtraError = 255;
    rate.maxAddedPattern = 16 * 255;
    rate.maxMeanShift = mip <= 2 ? 16 * 20 : 16 * 8;
    return rate;
}

SkyCube BuildSkyCube(const StarSky& sky, double errorPerBit) {
    SkyCube cube;
    cube.dds = DdsHeader(kSkyFaceSize, kSkyMipLevels);
    constexpr int kBand = 32;
    for (int face = 0; face < 6; ++face) {
        const int n = kSkyFaceSize;
        std::vector<float> level(static_cast<std::size_t>(n) * n * 3);
        ParallelFor(static_cast<std::size_t>(n / kBand), [&](std::size_t band) {
            std::vector<float> part;
            sky.RenderRegion(face, 0, static_cast<int>(band) * kBand, n, kBand, part);
            std::memcpy(&level[band * kBand * n * 3], part.data(), part.size() * sizeof(float));
        });
        int size = n;
        for (int mip = 0; mip < kSkyMipLevels; ++mip) {
            const bool flat = mip >= kSkyFirstFlatLevel && errorPerBit > 0;
            const std::vector<std::uint8_t> rgba = flat ? ToFlatBlocks(level, size) : ToBytes(level, size);
            const bc7::RateOptions rate = SkyLevelRate(mip, errorPerBit);
            const auto started = std::chrono::steady_clock::now();
            const bc7::ImageResult encoded = bc7::EncodeImage(rgba.data(), size, size, rate);
            cube.encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            cube.dds.insert(cube.dds.end(), encoded.blocks.begin(), encoded.blocks.end());
            for (std::size_t m = 0; m < 8; ++m) {
                cube.modeCounts[m] += encoded.modeCounts[m];
                cube.blocks += encoded.modeCounts[m];
            }
            cube.blocksReused += encoded.blocksReused;
            cube.partsReused += encoded.partsReused;
            const double mse = static_cast<double>(encoded.squaredError) / (static_cast<double>(size) * size * 3);
            cube.levelPsnr[static_cast<std::size_t>(face)][static_cast<std::size_t>(mip)] = Psnr(mse);
            if (mip == 0) {
                cube.sourceFaces[static_cast<std::size_t>(face)] = ToImage(rgba, size);
                cube.decodedFaces[static_cast<std::size_t>(face)] = ToImage(encoded.decoded, size);
            }
            if (mip == 3) {
                cube.previewFaces[static_cast<std::size_t>(face)] = ToImage(encoded.decoded, size);
            }
            if (size > 1) {
                // Each level is the average of 2 x 2 texels of the one above, in linear light.
                const int half = size / 2;
                std::vector<float> next(static_cast<std::size_t>(half) * half * 3);
                for (int y = 0; y < half; ++y) {
                    for (int x = 0; x < half; ++x) {
                        for (int c = 0; c < 3; ++c) {
                            auto at = [&](int sx, int sy) { return level[(static_cast<std::size_t>(sy) * size + sx) * 3 + c]; };
                            next[(static_cast<std::size_t>(y) * half + x) * 3 + c] =
                                0.25f * (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1));
                        }
                    }
                }
                level.swap(next);
                size = half;
            }
        }
    }
    return cube;
}

} // namespace pictures

// sky_rate_bench [weight...]
// Builds the sky cube map once per rate weight (squared error given up per bit saved; 0 is the
// plain closest-block encoder, no argument: 0 and the shipped weight) and prints, for each, the
// file's size after deflate, the PSNR of every level of every face against its source, the share
// of blocks taken over from earlier ones and the encoder's time.
#include "deflated_size.h"
#include "sky.h"
#include "sky_cube.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    std::vector<double> weights;
    for (int i = 1; i < argc; ++i) {
        weights.push_back(std::atof(argv[i]));
    }
    if (weights.empty()) {
        weights = {0.0, pictures::kSkyErrorPerBit};
    }
    const pictures::StarSky sky;
    const char* faceNames[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    for (double weight : weights) {
        const auto started = std::chrono::steady_clock::now();
        const pictures::SkyCube cube = pictures::BuildSkyCube(sky, weight);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("weight %.3f: skybox03.dds %zu bytes, deflated %zu bytes; blocks %llu, whole blocks reused %.1f %%, "
                    "end points or indices reused %.1f %%; BC7 encoder %.2f s of %.2f s\n",
                    weight, cube.dds.size(), pictures::DeflatedSize(cube.dds), static_cast<unsigned long long>(cube.blocks),
                    100.0 * static_cast<double>(cube.blocksReused) / static_cast<double>(cube.blocks),
                    100.0 * static_cast<double>(cube.partsReused) / static_cast<double>(cube.blocks), cube.encodeSeconds, seconds);
        // Where the bytes go: the six level-0 images, and all smaller levels.
        std::vector<std::uint8_t> top, rest;
        const std::size_t kFaceBytes = (cube.dds.size() - 148) / 6;
        for (std::size_t f = 0; f < 6; ++f) {
            const auto face = cube.dds.begin() + static_cast<std::ptrdiff_t>(148 + f * kFaceBytes);
            top.insert(top.end(), face, face + 512 * 512 * 16);
            rest.insert(rest.end(), face + 512 * 512 * 16, face + static_cast<std::ptrdiff_t>(kFaceBytes));
        }
        std::printf("  level 0 deflated %zu bytes, levels 1 to 11 deflated %zu bytes\n", pictures::DeflatedSize(top),
                    pictures::DeflatedSize(rest));
        for (int f = 0; f < 6; ++f) {
            std::printf("  %s PSNR per level (dB):", faceNames[f]);
            for (double psnr : cube.levelPsnr[static_cast<std::size_t>(f)]) {
                std::printf(" %.2f", psnr);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

// planet_texture_bench [preview dir]
// The planets' textures stored two ways: in pairs of rows with texels shared towards the poles
// only, as if the sampler took level 0 everywhere (how they were stored before), and in blocks no
// finer than the level the sampler takes where the scene shows them (how they ship). For each:
// the TGA's size raw and after deflate, the PSNR of every mip level against the source, over the
// whole level and over the rows the sampler takes of it, the PSNR of the seen-size globe of the
// shipped texture against the globe of the other, and the time taken. With a folder, writes both
// globes side by side there (planet_mars_globes.png, planet_moon_globes.png).
#include "deflated_size.h"
#include "image.h"
#include "planet_textures.h"
#include "sky_cube.h"
#include "texture_levels.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using namespace pictures;

void PrintLevels(const char* what, const std::vector<double>& psnr) {
    std::printf("    %-24s", what);
    for (double p : psnr) {
        if (std::isnan(p)) {
            std::printf("     -");
        } else {
            std::printf(" %5.2f", p);
        }
    }
    std::printf("\n");
}

double ImagePsnr(const Image& a, const Image& b) { return RowsPsnr(MipLevels(a)[0], MipLevels(b)[0]); }

Image SideBySide(const Image& left, const Image& right) {
    Image out(left.width + right.width, left.height);
    for (int y = 0; y < left.height; ++y) {
        for (int x = 0; x < left.width; ++x) {
            std::copy(left.At(x, y), left.At(x, y) + 4, out.At(x, y));
            std::copy(right.At(x, y), right.At(x, y) + 4, out.At(left.width + x, y));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path previews = argc > 1 ? argv[1] : "";
    struct Body {
        const char* name;
        const char* preview;
        const char* file;
        Image (*make)();
        SeenSize seen;
        int enlarge;
    };
    const Body bodies[] = {{"planet", "planet_mars_globes.png", "planet_mars_texture.tga", MakeMarsTexture, MarsSeenSize(), 1},
                           {"moon", "planet_moon_globes.png", "planet_pluto_texture.tga", MakeMoonTexture, MoonSeenSize(), 3}};
    const Vec3 light{-0.6, 0.35, -0.75};
    for (const Body& body : bodies) {
        const Image source = body.make();
        const auto started = std::chrono::steady_clock::now();
        const Image paired = StoreAtSeenSize(source, std::nullopt);
        const Image seen = StoreAtSeenSize(source, body.seen);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::vector<std::uint8_t> pairedTga = EncodeTga(paired), seenTga = EncodeTga(seen);
        std::printf("%s (%s), seen at most %.0f pixels high at 1080p; storing both ways %.2f s\n", body.file, body.name,
                    SeenDiscPixels(body.seen), seconds);
        std::printf("  pairs and poles only: %zu bytes, deflated %zu bytes\n", pairedTga.size(), DeflatedSize(pairedTga));
        std::printf("  at the seen size:     %zu bytes, deflated %zu bytes\n", seenTga.size(), DeflatedSize(seenTga));
        std::printf("  PSNR per level against the source (dB), level 0 first:\n");
        PrintLevels("pairs and poles, all", LevelPsnr(paired, source));
        PrintLevels("pairs and poles, sampled", SampledLevelPsnr(paired, source, body.seen));
        PrintLevels("seen size, all", LevelPsnr(seen, source));
        PrintLevels("seen size, sampled", SampledLevelPsnr(seen, source, body.seen));
        const double disc = SeenDiscPixels(body.seen);
        const Image pairedGlobe = RenderGlobe(paired, disc, 1, light), seenGlobe = RenderGlobe(seen, disc, 1, light);
        std::printf("  the globe at the seen size, shipped against pairs and poles only: %.2f dB\n", ImagePsnr(seenGlobe, pairedGlobe));
        if (!previews.empty()) {
            WriteFileIfChanged(previews / body.preview,
                               EncodePng(SideBySide(RenderGlobe(paired, disc, body.enlarge, light),
                                                    RenderGlobe(seen, disc, body.enlarge, light))));
        }
        std::fflush(stdout);
    }
    return 0;
}

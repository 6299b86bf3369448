// make_pictures <dat dir> <data dir> <preview dir> <font file>
// Generates every picture the demo shows: the planet and ship models, their textures, the sky
// cube map and the overlay's font, plus preview PNGs for people to look at. The output is the
// same, byte for byte, on every run; files whose bytes did not change are left untouched.
#include "deflated_size.h"
#include "font_atlas.h"
#include "image.h"
#include "planet_textures.h"
#include "preview.h"
#include "ship_model.h"
#include "ship_texture.h"
#include "sky_cube.h"
#include "sphere_model.h"
#include "texture_levels.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace pictures;

namespace {

// Times the stages of a run. A lap counts from the previous lap, or from construction for the
// first, so Lap has to be called right after the step it names; Total counts from construction and
// leaves the laps alone.
class Stopwatch {
public:
    // Wall time, and processor time over all threads (what the step costs on a busy machine).
    void Lap(const char* what) {
        const auto now = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        std::printf("make_pictures: %-28s %6.2f s (processor %6.2f s)\n", what, std::chrono::duration<double>(now - m_last).count(),
                    static_cast<double>(cpu - m_lastCpu) / CLOCKS_PER_SEC);
        // Redirected output is usually buffered, so flushing shows the line before the next long
        // step begins.
        std::fflush(stdout);
        m_last = now;
        m_lastCpu = cpu;
    }
    double Total() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // Members are initialised in declaration order: m_start has to stay above this one, which
    // copies it.
    std::chrono::steady_clock::time_point m_last = m_start;
    std::clock_t m_lastCpu = std::clock();
};

// Size before and after deflate (as the archive will hold it) and, for pictures, the PSNR of each
// level against the picture it was made from.
void PrintFigures(const char* name, const std::vector<std::uint8_t>& bytes, const std::vector<double>& levelPsnr = {}) {
    // The whole buffer is deflated just to get this figure, which takes noticeable time for large
    // textures; the compressed bytes are not kept.
    std::printf("make_pictures: %-26s %9zu bytes, deflated %9zu bytes", name, bytes.size(), DeflatedSize(bytes));
    if (!levelPsnr.empty()) {
        std::printf("; PSNR per level (dB):");
        for (double psnr : levelPsnr) {
            std::printf(" %.2f", psnr);
        }
    }
    std::printf("\n");
}

// Only picture goes to disk; source serves as the yardstick for the PSNR. The planets pass the
// picture as it was before being brought to its seen size, the ship passes the same image twice.
void WriteTexture(const fs::path& path, const char* name, const Image& picture, const Image& source) {
    const std::vector<std::uint8_t> tga = EncodeTga(picture);
    WriteFileIfChanged(path, tga);
    PrintFigures(name, tga, LevelPsnr(picture, source));
}

// What the sampler takes of a planet's texture at the size the scene shows it: the PSNR of the
// levels over the rows where it takes them.
void PrintSampledLevels(const char* name, const Image& texture, const Image& source, const SeenSize& seen) {
    std::printf("make_pictures: %-26s seen at most %.0f pixels high at 1080p; PSNR per level where sampled (dB):", name,
                SeenDiscPixels(seen));
    for (double psnr : SampledLevelPsnr(texture, source, seen)) {
        // A NaN stands for a level without a figure. It prints as a dash, not skipped, so the
        // values after it keep their place in the list of levels.
        if (std::isnan(psnr)) {
            std::printf(" -");
        } else {
            std::printf(" %.2f", psnr);
        }
    }
    std::printf("\n");
}

// The previews' globes are lit from the upper left, in front.
const Vec3 kGlobeLight{-0.6, 0.35, -0.75};

// Copies texel for texel without scaling. The rectangle must lie wholly inside the image, as At
// does no clamping.
Image Crop(const Image& image, int x0, int y0, int width, int height) {
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* s = image.At(x0 + x, y0 + y);
            std::copy(s, s + 4, out.At(x, y));
        }
    }
    return out;
}

// Two neighbouring faces side by side at full resolution: the right edge of +Z against the left
// edge of +X, where a seam would show.
Image SeamPreview(const std::array<Image, 6>& faces) {
    // Faces are ordered +X, -X, +Y, -Y, +Z, -Z, hence 4 and 0 below. Both cuts are centred
    // vertically: for a face of 2048, y0 is 1024 - 192 = 832. A face must be at least 384 pixels
    // wide and high.
    const int n = faces[0].width, w = 384, h = 384, y0 = n / 2 - h / 2;
    Image out(2 * w, h);
    // The last w columns of +Z end at the middle of the output, where the first columns of +X
    // begin, so the shared edge falls between columns 383 and 384.
    const Image left = Crop(faces[4], n - w, y0, w, h);
    const Image right = Crop(faces[0], 0, y0, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::copy(left.At(x, y), left.At(x, y) + 4, out.At(x, y));
            std::copy(right.At(x, y), right.At(x, y) + 4, out.At(w + x, y));
        }
    }
    return out;
}

} // namespace

// Runs the stages in a fixed order, each writing its files as it goes: models, planets, font,
// ship, sky. The order matters where a later stage uses an earlier result: the ship views need the
// mesh, and the hull texture needs the font atlas. Returns 2 for a wrong argument count and 1
// after an exception.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_pictures <dat dir> <data dir> <preview dir> <font file>\n");
        return 2;
    }
    const fs::path dat = argv[1], data = argv[2], preview = argv[3], fontFile = argv[4];
    try {
        Stopwatch clock;
        const std::string sphereText = ModelText(MakeSphere());
        WriteFileIfChanged(dat / "models/new-mars.txt", sphereText);
        PrintFigures("new-mars.txt", std::vector<std::uint8_t>(sphereText.begin(), sphereText.end()));
        // Kept as a mesh as well as text, because the four ship views further down render it.
        const Mesh ship = MakeShip();
        const std::string shipText = ModelText(ship);
        WriteFileIfChanged(dat / "models/spaceship-y11.4.txt", shipText);
        PrintFigures("spaceship-y11.4.txt", std::vector<std::uint8_t>(shipText.begin(), shipText.end()));
        clock.Lap("models");

        const Image marsSource = MakeMarsTexture();
        // Both versions stay alive: the stored one is written and previewed, the source is what
        // its PSNR is measured against.
        const Image mars = StoreAtSeenSize(marsSource, MarsSeenSize());
        WriteTexture(dat / "models/planet_mars_texture.tga", "planet_mars_texture.tga", mars, marsSource);
        PrintSampledLevels("planet_mars_texture.tga", mars, marsSource, MarsSeenSize());
        WriteFileIfChanged(preview / "planet_mars.png", EncodePng(mars));
        // Drawn at the disc size the scene reaches at 1080p, so the preview shows the detail a
        // viewer would get.
        WriteFileIfChanged(preview / "planet_mars_globe.png", EncodePng(RenderGlobe(mars, SeenDiscPixels(MarsSeenSize()), 1, kGlobeLight)));
        const Image moonSource = MakeMoonTexture();
        const Image moon = StoreAtSeenSize(moonSource, MoonSeenSize());
        // The moon picture is stored under the planet_pluto name, while its previews are called
        // planet_moon.
        WriteTexture(dat / "models/planet_pluto_texture.tga", "planet_pluto_texture.tga", moon, moonSource);
        PrintSampledLevels("planet_pluto_texture.tga", moon, moonSource, MoonSeenSize());
        WriteFileIfChanged(preview / "planet_moon.png", EncodePng(moon));
        WriteFileIfChanged(preview / "planet_moon_globe.png", EncodePng(RenderGlobe(moon, SeenDiscPixels(MoonSeenSize()), 3, kGlobeLight)));
        clock.Lap("planet textures");

        const FontAtlas font = MakeFontAtlas(fontFile);
        WriteFileIfChanged(data / "font/font01.txt", font.table);
        WriteFileIfChanged(data / "font/font01.tga", EncodeTga(font.image));
        // Holds three rows, the atlas at y = 4 and two text lines at 42 and 76; the last ends at
        // 108 of the 112 pixels. The width grows with the atlas, so the copy loop below stays
        // inside.
        Image fontPreview(std::max(font.image.width, 900), 3 * kFontHeight + 16);
        for (std::size_t i = 0; i < fontPreview.rgba.size(); i += 4) {
            fontPreview.rgba[i] = 16, fontPreview.rgba[i + 1] = 20, fontPreview.rgba[i + 2] = 30, fontPreview.rgba[i + 3] = 255;
        }
        for (int y = 0; y < kFontHeight; ++y) {
            for (int x = 0; x < font.image.width; ++x) {
                const double a = font.image.At(x, y)[3] / 255.0;
                // Blends white over the fill by coverage. At a = 0 the constants round back to the
                // fill (0.063 * 255 gives 16, 0.078 gives 20, 0.118 gives 30), so no box shows
                // around the glyphs; at a = 1 each channel reaches 1. Changing the fill means
                // changing these too.
                fontPreview.Set(x, y + 4, 0.063 + 0.937 * a, 0.078 + 0.922 * a, 0.118 + 0.882 * a);
            }
        }
        DrawText(fontPreview, font, 8, kFontHeight + 10, "FPS: 60  Time: 12.34 s  Light: -2.00 0.05 -2.00", 1, 1, 1);
        DrawText(fontPreview, font, 8, 2 * kFontHeight + 12, "Paused  The quick brown fox jumps over the lazy dog {}[]#", 0.6, 1, 0.6);
        WriteFileIfChanged(preview / "font.png", EncodePng(fontPreview));
        clock.Lap("font");

        const Image hull = MakeShipTexture(font);
        WriteTexture(dat / "models/spaceship-11.tga", "spaceship-11.tga", hull, hull);
        WriteFileIfChanged(preview / "ship_texture.png", EncodePng(hull));
        const Vec3 light{-0.5, 0.8, -0.6};
        // The three axes are right, up and forward, in the order the textured view below names
        // them. This one looks along +Z; the null pointer stands where that view passes the hull
        // texture.
        WriteFileIfChanged(preview / "ship_front.png", EncodePng(RenderMesh(ship, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 640, 400, nullptr, light)));
        // Looks along -X, which puts +Z on the right of the picture.
        WriteFileIfChanged(preview / "ship_side.png", EncodePng(RenderMesh(ship, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, 800, 400, nullptr, light)));
        WriteFileIfChanged(preview / "ship_top.png", EncodePng(RenderMesh(ship, {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, 640, 800, nullptr, light)));
        // Looks ahead, down and to the right. The cross product with the vertical gives a right
        // axis with no height, (0.7, 0, -0.55) before scaling, so the picture stays level; forward
        // must therefore never be vertical. The up axis needs no Normalize, being the product of
        // two perpendicular unit vectors.
        const Vec3 forward = Normalize({0.55, -0.45, 0.7});
        const Vec3 right = Normalize(Cross({0, 1, 0}, forward));
        const Vec3 up = Cross(forward, right);
        WriteFileIfChanged(preview / "ship_textured.png", EncodePng(RenderMesh(ship, {right, up, forward}, 960, 640, &hull, {-0.4, 0.7, -0.6})));
        clock.Lap("ship texture and views");

        const StarSky sky;
        // One build yields the file's bytes, the faces for the previews and the statistics printed
        // at the end.
        const SkyCube cube = BuildSkyCube(sky);
        WriteFileIfChanged(dat / "skybox03.dds", cube.dds);
        WriteFileIfChanged(preview / "sky_cross.png", EncodePng(CubeCross(cube.previewFaces)));
        // Cuts columns and rows 768 to 1279 from +Z, so the faces must be at least 1280 pixels
        // wide and high.
        WriteFileIfChanged(preview / "sky_detail.png", EncodePng(Crop(cube.decodedFaces[4], 768, 768, 512, 512)));
        WriteFileIfChanged(preview / "sky_seam.png", EncodePng(SeamPreview(cube.decodedFaces)));
        clock.Lap("sky cube map");

        // Comes after the lap, so deflating the whole cube map is not charged to the sky step,
        // though the final total includes it.
        PrintFigures("skybox03.dds", cube.dds);
        const char* faceNames[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
        // EncodeImage counts a block under one kind of reuse at most, so the two shares do not
        // overlap. The counts become doubles before dividing, as integer division would drop the
        // fraction.
        std::printf("make_pictures: sky %zu stars; BC7 rate weight %.2f (levels 1 and 2 %.2f, smaller levels %.2f), encoder "
                    "%.2f s; whole blocks reused %.1f %%, end points or indices reused %.1f %%\n",
                    sky.StarCount(), kSkyErrorPerBit, kSkyUnshownLevelErrorPerBit, kSkyMipErrorPerBit, cube.encodeSeconds,
                    100.0 * static_cast<double>(cube.blocksReused) / static_cast<double>(cube.blocks),
                    100.0 * static_cast<double>(cube.partsReused) / static_cast<double>(cube.blocks));
        for (int f = 0; f < 6; ++f) {
            std::printf("make_pictures: sky face %s BC7 PSNR per level (dB):", faceNames[f]);
            for (double psnr : cube.levelPsnr[static_cast<std::size_t>(f)]) {
                std::printf(" %.2f", psnr);
            }
            std::printf("\n");
        }
        std::printf("make_pictures: BC7 blocks per mode:");
        for (int m = 0; m < 8; ++m) {
            // Modes that no block ended in are left out of the line.
            if (cube.modeCounts[static_cast<std::size_t>(m)]) {
                std::printf(" mode %d: %llu", m, static_cast<unsigned long long>(cube.modeCounts[static_cast<std::size_t>(m)]));
            }
        }
        // The leading newline closes the line of mode counts.
        std::printf("\nmake_pictures: done in %.2f s\n", clock.Total());
    } catch (const std::exception& error) {
        // Files completed before the exception stay in place, and the next run leaves those with
        // equal bytes untouched.
        std::fprintf(stderr, "make_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}

// Renders the main scene headless at the moments worth looking at and writes them as PNG files
// named scene_<seconds>.png:
//   awakening_preview [output directory [seconds...]]
// (default: "preview", at 3, 8, 12, 25, 35, 46 and 55 s). The clock is stepped at 60 frames per
// second from 0, as the demo's frames would run it.
#include "demo_stage.h"
#include "image_png.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : "preview";
    std::filesystem::create_directories(directory);
    constexpr double kFrameStep = 1.0 / 60.0;
    std::vector<double> moments = {3, 8, 12, 25, 35, 46, 55};
    if (argc > 2) {
        moments.clear();
        for (int i = 2; i < argc; ++i) {
            moments.push_back(std::atof(argv[i]));
        }
    }

    DemoStage stage;
    if (!stage.Create(1280, 720)) {
        std::fprintf(stderr, "awakening_preview: %s\n", stage.m_error.c_str());
        return 1;
    }
    for (const double seconds : moments) {
        // The frame shown at `seconds` is the one whose clock reaches it.
        stage.AdvanceTo(seconds - kFrameStep, kFrameStep);
        const gpu::Image image = stage.RenderFrame(kFrameStep);
        char name[48];
        const double whole = static_cast<double>(static_cast<long>(seconds));
        if (seconds == whole) {
            std::snprintf(name, sizeof name, "scene_%02ld.png", static_cast<long>(seconds));
        } else {
            std::snprintf(name, sizeof name, "scene_%04.1f.png", seconds);
        }
        const std::string path = directory + "/" + name;
        std::string error;
        if (!png_file::WriteImage(path, image, png_file::Compression::Default, &error)) {
            std::fprintf(stderr, "awakening_preview: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

// Renders the main scene headless at the moments worth looking at and writes them as PNG files:
//   awakening_preview [output directory]   (default: "preview")
// The clock is stepped at 60 frames per second from 0, as the demo's frames would run it.
#include "demo_stage.h"
#include "png_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : "preview";
    std::filesystem::create_directories(directory);
    constexpr double kFrameStep = 1.0 / 60.0;
    const int moments[] = {3, 8, 12, 25, 35, 46, 55};

    DemoStage stage;
    if (!stage.Create(1280, 720)) {
        std::fprintf(stderr, "awakening_preview: %s\n", stage.m_error.c_str());
        return 1;
    }
    for (const int seconds : moments) {
        // The frame shown at `seconds` is the one whose clock reaches it.
        stage.AdvanceTo(seconds - kFrameStep, kFrameStep);
        const gpu::Image image = stage.RenderFrame(kFrameStep);
        char name[32];
        std::snprintf(name, sizeof name, "scene_%02d.png", seconds);
        const std::string path = directory + "/" + name;
        if (image.pixels.empty() || !WritePng(path, image)) {
            std::fprintf(stderr, "awakening_preview: could not write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

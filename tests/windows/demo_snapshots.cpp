// demo_snapshots: the demo run headless on this build's graphics layer, its clock stepped frame by
// frame exactly as demo-capture steps it, writing the frames shown at the given demo times as PNG
// files. The Windows build has no libpng, so the files are written here with zlib.
// Usage: demo_snapshots [--hud] <folder> <width>x<height> <fps> <seconds>...
// --hud adds the debug overlay, whose files are read from the working directory.
#include "frame_timing.h"
#include "headless_demo.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    Put32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// An 8-bit RGB PNG of the picture (its alpha is the demo's, not meant to be seen).
bool WritePng(const std::filesystem::path& path, const gpu::Image& image) {
    std::string rows;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        rows += '\0'; // no filter
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
            rows.append(reinterpret_cast<const char*>(&image.pixels[at]), 3);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), 6) != Z_OK) {
        return false;
    }
    packed.resize(size);
    std::string header;
    Put32(header, image.width);
    Put32(header, image.height);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const bool hud = argc > 1 && std::string(argv[1]) == "--hud";
    if (hud) {
        --argc;
        ++argv;
    }
    int width = 0;
    int height = 0;
    int fps = 0;
    if (argc < 5 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || std::sscanf(argv[3], "%d", &fps) != 1 ||
        width <= 0 || height <= 0 || fps <= 0) {
        std::fprintf(stderr, "usage: demo_snapshots [--hud] <folder> <width>x<height> <fps> <seconds>...\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // The frame on screen at each time, with the name of its file.
    std::map<std::int64_t, std::vector<std::string>> wanted;
    for (int i = 4; i < argc; ++i) {
        const auto time = capture::ParseSeconds(argv[i]);
        if (!time) {
            std::fprintf(stderr, "demo_snapshots: not a time: %s\n", argv[i]);
            return 2;
        }
        wanted[capture::FrameShownAt(*time, fps)].push_back(std::string("snapshot-") + argv[i] + ".png");
    }
    capture::HeadlessDemo demo;
    std::string error;
    if (!demo.Start({width, height, hud}, &error)) {
        std::fprintf(stderr, "demo_snapshots: %s\n", error.c_str());
        return 1;
    }
    const std::int64_t last = wanted.rbegin()->first;
    const auto rate = static_cast<std::int64_t>(demo.SampleRate());
    std::vector<std::int16_t> audio;
    for (std::int64_t frame = 0; frame <= last; ++frame) {
        audio.resize(2 * static_cast<std::size_t>(capture::SamplesOf(frame, fps, rate)));
        if (!demo.RunFrame(frame, capture::FrameTime(frame, fps), &error) || !demo.PullAudio(audio, &error)) {
            std::fprintf(stderr, "demo_snapshots: frame %lld: %s\n", static_cast<long long>(frame), error.c_str());
            return 1;
        }
        const auto found = wanted.find(frame);
        if (found == wanted.end()) {
            continue;
        }
        gpu::Image picture;
        if (!demo.ReadPicture(&picture, &error)) {
            std::fprintf(stderr, "demo_snapshots: %s\n", error.c_str());
            return 1;
        }
        for (const std::string& name : found->second) {
            if (!WritePng(folder / name, picture)) {
                std::fprintf(stderr, "demo_snapshots: cannot write %s\n", name.c_str());
                return 1;
            }
        }
    }
    demo.Stop();
    return 0;
}

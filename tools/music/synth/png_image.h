#pragma once

#include "png_file.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace music {

// An 8-bit RGB picture, written as PNG.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 3 bytes per pixel

    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0) {}

    void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// Throws std::runtime_error when the file cannot be created or written.
inline void WritePng(const RgbImage& image, const std::filesystem::path& path) {
    std::string error;
    if (!png_file::Write(path, {image.pixels.data(), image.width, image.height, 3}, png_file::Channels::Colour,
                         png_file::Compression::Default, &error)) {
        throw std::runtime_error(error);
    }
}

}  // namespace music

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pictures {

// An 8-bit RGBA picture, rows from the top of the picture down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    void Set(int x, int y, double r, double g, double b, double a = 1.0);
};

std::uint8_t ToByte(double v);  // [0, 1] -> 0..255, rounded and clamped

// Uncompressed true-colour TGA, 32 bits with 8 alpha bits, bottom-left origin (the first stored
// row is the bottom row of the picture), closed by the 26-byte TGA 2.0 footer.
std::vector<std::uint8_t> EncodeTga(const Image& image);
// PNG for previews (RGB when every pixel is opaque, RGBA otherwise).
std::vector<std::uint8_t> EncodePng(const Image& image);

// Writes the bytes unless the file already holds exactly them, so that unchanged outputs keep
// their time stamps and nothing downstream is redone. Throws on a write error.
void WriteFileIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteFileIfChanged(const std::filesystem::path& path, const std::string& text);

} // namespace pictures

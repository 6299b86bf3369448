#pragma once

// PNG files for every tool that writes or reads pictures (previews, captures, the music's
// pictures), on libpng. Pixels are 8 bits a channel, rows top first.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace png_file {

// Pixels in memory: `channels` bytes each (3 RGB, 4 RGBA), rows top first and packed.
struct Pixels {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int channels = 4;
};

// What the file keeps of each pixel: the colour only (a window shows no alpha, so neither does a
// picture of it), or the colour and the alpha of RGBA pixels.
enum class Channels { Colour, ColourAndAlpha };

// How hard to compress: libpng's defaults; a picture of a sequence as fast as zlib goes (still
// smaller than zlib's default level on the demo's pictures); a single picture as small as it gets.
enum class Compression { Default, Fast, Small };

// The PNG file's bytes; empty when the pixels are empty or libpng fails.
std::vector<std::uint8_t> Encode(const Pixels& pixels, Channels channels, Compression compression);

// Writes the pixels as a PNG file that appears complete or not at all: it is written beside its
// name and renamed into place. False with a one-line reason in `error` on any failure.
bool Write(const std::filesystem::path& path, const Pixels& pixels, Channels channels, Compression compression,
           std::string* error);

// Reads an 8-bit RGB or RGBA PNG into four bytes a pixel, rows top first (alpha 255 when the file
// has none). False when the file is missing or not such a PNG.
bool Read(const std::filesystem::path& path, int* width, int* height, std::vector<std::uint8_t>* rgba);

} // namespace png_file

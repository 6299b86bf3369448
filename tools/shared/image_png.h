#pragma once

// PNG files of the graphics layer's pictures (8-bit RGBA rows top first, as a swap chain's read-back
// gives them), for the tools that draw through the demo's own renderers.

#include "gpu/device.h"
#include "png_file.h"

namespace png_file {

// Writes what a window would show: the colour of every pixel, without the alpha channel.
inline bool WriteImage(const std::filesystem::path& path, const gpu::Image& image, Compression compression,
                       std::string* error) {
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        *error = "cannot write " + path.string() + ": the picture is empty";
        return false;
    }
    const Pixels pixels{image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height), 4};
    return Write(path, pixels, Channels::Colour, compression, error);
}

inline bool ReadImage(const std::filesystem::path& path, gpu::Image* image) {
    int width = 0;
    int height = 0;
    if (!Read(path, &width, &height, &image->pixels)) {
        return false;
    }
    image->width = static_cast<decltype(image->width)>(width);
    image->height = static_cast<decltype(image->height)>(height);
    return true;
}

} // namespace png_file

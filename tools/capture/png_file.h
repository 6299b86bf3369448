#pragma once

#include "gpu/device.h"

#include <filesystem>
#include <string>

namespace capture {

// How hard to compress: a sequence as fast as zlib goes (still smaller than zlib's default level on
// the demo's pictures), a single snapshot as small as it gets.
enum class PngCompression { Fast, Small };

// Writes the presented image as an 8-bit RGB PNG (the window shows no alpha, so neither does the
// file). The file appears complete or not at all: it is written beside its name and renamed into
// place. False with a one-line reason in `error` on any failure.
bool WritePng(const std::filesystem::path& path, const gpu::Image& image, PngCompression compression,
              std::string* error);

// Reads an 8-bit RGB or RGBA PNG into rows top first with four bytes per pixel (alpha 255 when the
// file has none). False when the file is missing or not such a PNG.
bool ReadPng(const std::filesystem::path& path, gpu::Image* image);

} // namespace capture

#pragma once

#include "gpu/device.h"

#include <filesystem>
#include <string>

namespace capture {

// zlib levels: 1 is the fastest and about as small for the demo's pictures as the default 6, which
// takes several times as long (see bench/capture); 9 is for a single snapshot.
inline constexpr int kSequenceCompression = 1;
inline constexpr int kSnapshotCompression = 6;

// Writes the presented image as an 8-bit RGB PNG (the window shows no alpha, so neither does the
// file). The file appears complete or not at all: it is written beside its name and renamed into
// place. False with a one-line reason in `error` on any failure.
bool WritePng(const std::filesystem::path& path, const gpu::Image& image, int compressionLevel, std::string* error);

// Reads an 8-bit RGB or RGBA PNG into rows top first with four bytes per pixel (alpha 255 when the
// file has none). False when the file is missing or not such a PNG.
bool ReadPng(const std::filesystem::path& path, gpu::Image* image);

} // namespace capture

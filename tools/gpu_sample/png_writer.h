#pragma once

#include "gpu/device.h"

#include <string>

// Writes an 8-bit RGBA image (rows top first) as an opaque PNG file; false on failure.
bool WritePng(const std::string& path, const gpu::Image& image);

#pragma once

#include "gpu/device.h"

#include <string_view>

// Reads a DDS file (legacy header or DX10 extension) from the archive and creates a texture of its
// kind (1D, 2D, arrays, cubes, cube arrays or a volume) with every level as initial data, straight
// from the file's bytes, and a shader-resource view of all of it, stored in `*view`. When the device
// refuses the full size, one retry leaves out the levels above its size limit. Returns 0 or the
// failure code of the step that failed: E_FAIL (file missing, unreadable or not a DDS file),
// E_INVALIDARG (no device, no view slot, an empty file), the header and layout codes of
// ReadDdsHeader and LayoutDdsData, or the device's own code. The slot is cleared before the file is
// checked, so it stays empty after any failure but one to open or read the file.
gpu::Result LoadDdsTexture(gpu::Device* device, std::u16string_view path, gpu::ShaderResourceView** view);

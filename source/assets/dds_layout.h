#pragma once

#include "assets/dds_file.h"

#include <cstdint>
#include <vector>

// Where one level of one array item lies in the file's texel data: its first byte and its row and
// surface (slice) pitches. Every byte of a level (surface bytes x depth) lies inside the data.
struct DdsSubresource {
    const std::byte* bytes = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t slicePitch = 0;
};

// The levels to create: the size of the first one kept, the number kept per item and their records,
// item by item, largest level first.
struct DdsLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 0;
    std::vector<DdsSubresource> subresources;
};

// Lays out every array item and mip level of the texel data. With a `maxSize` above 0, levels wider,
// higher or deeper than it are left out (their bytes are still passed over) and the texture starts at
// the first level that fits. Results: a DdsSurfaceSize failure; kArithmeticOverflow for a level whose
// row or surface exceeds 32 bits; kEndOfFile when the levels run past the data; kFail when no level is
// kept; kOutOfMemory when the records cannot be allocated.
gpu::Result LayoutDdsData(const DdsDescription& description, std::uint32_t maxSize, DdsLayout& layout);

/*
 * Walks the texel data in file order, item by item and level by level, and records where each kept
 * level starts and what its pitches are. A running offset advances over every level, kept or not,
 * so that later ones are found at the right place. The records point into the caller's data and
 * own nothing, so that data must outlive them.
 */
#include "assets/dds_layout.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// Halves and rounds down but stops at 1, so a 5x1 level is followed by 2x1 and then 1x1.
std::uint32_t NextLevel(std::uint32_t size) {
    return std::max<std::uint32_t>(1, size / 2);
}

} // namespace

// Clears `layout` first, so it can be reused for a second attempt. After a failure it may hold
// some records and must not be used. Textures that are not volumes need a depth of 1, since the
// offset advances by surface bytes times depth.
gpu::Result LayoutDdsData(const DdsDescription& description, std::uint32_t maxSize, DdsLayout& layout) {
    layout = {};
    try {
        layout.subresources.reserve(std::size_t{description.mipCount} * description.arraySize);
    } catch (const std::bad_alloc&) {
        return gpu::kOutOfMemory;
    } catch (const std::length_error&) {
        return gpu::kOutOfMemory;
    }
    if (description.data.data() == nullptr) {
        return gpu::kPointer;
    }
    std::uint32_t skippedMips = 0;
    std::uint64_t offset = 0;
    for (std::uint32_t item = 0; item < description.arraySize; ++item) {
        std::uint32_t width = description.width;
        std::uint32_t height = description.height;
        std::uint32_t depth = description.depth;
        for (std::uint32_t level = 0; level < description.mipCount; ++level) {
            DdsSurfaceBytes size;
            const gpu::Result sized = DdsSurfaceSize(width, height, description.format, size);
            if (gpu::Failed(sized)) {
                return sized;
            }
            // The records store 32-bit pitches; without this check the casts below would cut off
            // larger values.
            if (size.rowBytes > UINT32_MAX || size.surfaceBytes > UINT32_MAX) {
                return gpu::kArithmeticOverflow;
            }
            const bool kept = maxSize == 0 || (width <= maxSize && height <= maxSize && depth <= maxSize);
            if (kept) {
                // The first record sets the size of the texture to create.
                if (layout.subresources.empty()) {
                    layout.width = width;
                    layout.height = height;
                    layout.depth = depth;
                }
                layout.subresources.push_back({description.data.data() + offset,
                                               static_cast<std::uint32_t>(size.rowBytes),
                                               static_cast<std::uint32_t>(size.surfaceBytes)});
            } else if (item == 0) {
                // Counted for the first item only, because all items have the same level sizes.
                // With 13 levels from 4096x4096 and a `maxSize` of 2048, one is skipped and 12
                // remain per item.
                ++skippedMips;
            }
            // Both factors fit 32 bits, so only the sum can wrap around.
            if (__builtin_add_overflow(offset, size.surfaceBytes * depth, &offset) ||
                offset > description.data.size()) {
                return gpu::kEndOfFile;
            }
            width = NextLevel(width);
            height = NextLevel(height);
            depth = NextLevel(depth);
        }
    }
    if (layout.subresources.empty()) {
        return gpu::kFail;
    }
    layout.mipCount = description.mipCount - skippedMips;
    return gpu::kOk;
}

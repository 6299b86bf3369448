#pragma once

#include "gpu/descriptors.h"

#include <cstdint>

// The rules every backend applies to a description before it asks its API for anything, so that
// a description one backend refuses is refused by all, whatever the driver underneath would take.
namespace gpu {

// The extent of mip level `level` of a dimension `size` texels long.
constexpr std::uint32_t MipExtent(std::uint32_t size, std::uint32_t level) {
    return level >= 32 || (size >> level) == 0 ? 1u : size >> level;
}

// The number of levels of a full mip chain of `desc` (down to 1x1x1).
std::uint32_t FullMipChain(const TextureDesc& desc);

// Fills in the mip count (0 asks for the full chain) and checks the shape of a texture: sizes,
// what each dimension allows, cube maps, multisampling and mip generation. False for a
// description every backend refuses. Formats and usages are each backend's to check.
bool CompleteTextureDesc(TextureDesc& desc, bool hasInitialData);

// Whether a buffer's size, usage and CPU access go together.
bool IsValid(const BufferDesc& desc, bool hasInitialData);

// Whether a sampler's addressing, anisotropy and level-of-detail range are in range (filters
// and comparisons are each backend's to check).
bool HasValidRanges(const SamplerDesc& desc);

} // namespace gpu

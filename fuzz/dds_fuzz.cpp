// The DDS header check and level layout on arbitrary bytes: every accepted file stays within the
// limits, and every laid-out level lies inside the file's texel data (each record's bytes are touched,
// so that the address sanitizer sees any level that does not).
#include "assets/dds_file.h"
#include "assets/dds_layout.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

void CheckLayout(const DdsDescription& description, std::uint32_t maxSize) {
    DdsLayout layout;
    if (gpu::Failed(LayoutDdsData(description, maxSize, layout))) {
        if (!layout.subresources.empty() && layout.mipCount != 0) {
            __builtin_trap();
        }
        return;
    }
    if (layout.mipCount == 0 || layout.mipCount > description.mipCount ||
        layout.subresources.size() != std::size_t{layout.mipCount} * description.arraySize) {
        __builtin_trap();
    }
    if (maxSize != 0 && (layout.width > maxSize || layout.height > maxSize || layout.depth > maxSize)) {
        __builtin_trap();
    }
    const std::byte* const begin = description.data.data();
    const std::byte* const end = begin + description.data.size();
    const std::uint32_t skipped = description.mipCount - layout.mipCount;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < layout.subresources.size(); ++i) {
        const DdsSubresource& record = layout.subresources[i];
        // A volume level holds all its slices.
        const std::uint32_t level = static_cast<std::uint32_t>(i % layout.mipCount) + skipped;
        std::uint64_t slices = description.depth; // 0 only at the first level of a volume of depth 0
        for (std::uint32_t halving = 0; halving < level; ++halving) {
            slices = std::max<std::uint64_t>(1, slices / 2);
        }
        const std::uint64_t bytes = std::uint64_t{record.slicePitch} * slices;
        if (record.bytes < begin || record.bytes > end ||
            bytes > static_cast<std::uint64_t>(end - record.bytes)) {
            __builtin_trap();
        }
        if (bytes > 0) {
            sum = static_cast<std::uint8_t>(sum + std::to_integer<std::uint8_t>(record.bytes[0]) +
                                            std::to_integer<std::uint8_t>(record.bytes[bytes - 1]));
        }
    }
    volatile std::uint8_t sink = sum;
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = std::as_bytes(std::span(data, size));
    DdsDescription description;
    if (gpu::Failed(ReadDdsHeader(file, description))) {
        return 0;
    }
    if (description.mipCount == 0 || description.mipCount > kDdsMaxMipCount || description.arraySize == 0 ||
        description.arraySize > kDdsMaxArraySize || description.data.data() < file.data() ||
        description.data.data() + description.data.size() != file.data() + file.size()) {
        __builtin_trap();
    }
    // The first layout, and the retries with the size limits of the device feature levels.
    for (std::uint32_t maxSize : {0u, 256u, 512u, 2048u}) {
        CheckLayout(description, maxSize);
    }
    return 0;
}

/*
 * Reads bytes from sources that are consumed front to back. A memory source keeps its position by
 * shortening its span, while ReadExactly fills a block in one read when the size is known and in
 * growing steps when it is not.
 */
#include "assets/byte_source.h"

#include <algorithm>
#include <cstring>

std::size_t MemoryByteSource::Read(std::span<std::byte> target) {
    const std::size_t count = std::min(target.size(), m_bytes.size());
    if (count > 0) {
        std::memcpy(target.data(), m_bytes.data(), count);
    }
    m_bytes = m_bytes.subspan(count);
    return count;
}

bool ReadExactly(ByteSource& source, std::uint64_t count, std::vector<std::byte>& block) {
    block.clear();
    const std::optional<std::uint64_t> remaining = source.Remaining();
    if (remaining) {
        if (*remaining < count || count > block.max_size()) {
            return false;
        }
        block.resize(static_cast<std::size_t>(count));
        return source.Read(block) == block.size();
    }
    // Size unknown: grow geometrically from a small first step, so that the block is never more than
    // twice the bytes really present.
    constexpr std::size_t kFirstStep = std::size_t{64} << 10;
    while (block.size() < count) {
        const std::size_t start = block.size();
        // Each step after the first doubles the block, and the last is cut to what is left: 200
        // KiB is read as 64, 64 and 72.
        const auto step =
            static_cast<std::size_t>(std::min<std::uint64_t>(std::max(kFirstStep, start), count - start));
        block.resize(start + step);
        const std::size_t read = source.Read(std::span(block).subspan(start));
        if (read != step) {
            // Drops the unfilled tail, so the block holds just the bytes that arrived.
            block.resize(start + read);
            return false;
        }
    }
    return true;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

// Bytes that raw deflate at its best level (what the archive's packer uses) makes of the data.
std::size_t DeflatedSize(const std::vector<std::uint8_t>& bytes);

} // namespace pictures

#pragma once

#include <cstddef>
#include <string>

// Inflates one ZIP entry's raw deflate data (no zlib header) into `out`, which holds exactly its
// inflated `size`: zlib alone, the floor that reading through an archive layer is measured against.
void InflateRaw(const std::string& compressed, void* out, std::size_t size);

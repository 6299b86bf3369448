#pragma once

// The ZIP container of the test programs that are built where libzip is not (Windows, the
// browser): entries in the given order with a fixed time stamp, each file's bytes stored as the
// caller's packer gives them. pack::BuildZip of those builds is this with their packer.
#include "zip_pack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// One file's bytes as the archive stores them: the ZIP compression method (0 stored, 8 deflated)
// and the stored bytes. Returns false when the bytes cannot be packed.
struct PackedBytes {
    std::uint16_t method = 0;
    std::string bytes;
};
using ZipPacker = bool (*)(const std::string& bytes, PackedBytes& packed);

bool BuildZipContainer(const std::vector<pack::ZipEntry>& entries, ZipPacker packer, std::string& archive,
                       std::string& error);

} // namespace testing_support

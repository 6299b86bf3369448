#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pack {

// One entry of an archive: a directory when its name ends with '/', otherwise a file.
struct ZipEntry {
    std::string name;
    std::string bytes;
};

// Builds a ZIP with every file deflated, entries in the given order and a fixed time stamp, so the
// same entries always give the same bytes. Returns false and an error text on failure.
bool WriteZip(const std::filesystem::path& target, const std::vector<ZipEntry>& entries, std::string& error);

// The same archive, built in memory.
bool BuildZip(const std::vector<ZipEntry>& entries, std::string& archive, std::string& error);

// The entries for a tree on disk: `root/top` and everything below it, named relative to `root`,
// directories included, in sorted order.
std::vector<ZipEntry> CollectTree(const std::filesystem::path& root, const std::string& top);

} // namespace pack

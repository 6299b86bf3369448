/*
 * Covers the disk side of packing: CollectTree reads a directory tree into a sorted list of
 * entries, and WriteZip has BuildZip turn such a list into bytes and stores them. The bytes go to
 * a ".part" file beside the target, which is renamed over the target afterwards, so a write that
 * reports failure leaves an existing target alone.
 */
#include "zip_pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace pack {

bool WriteZip(const std::filesystem::path& target, const std::vector<ZipEntry>& entries, std::string& error) {
    std::string bytes;
    if (!BuildZip(entries, bytes, error)) {
        return false;
    }
    const std::filesystem::path temporary = target.string() + ".part";
    {
        // The enclosing block closes the stream, and so flushes it, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, target, code);
    if (code) {
        error = "cannot rename to " + target.string() + ": " + code.message();
        return false;
    }
    return true;
}

std::vector<ZipEntry> CollectTree(const std::filesystem::path& root, const std::string& top) {
    std::vector<ZipEntry> entries;
    const std::filesystem::path start = root / top;
    // A missing directory gives an empty list, not an error.
    if (!std::filesystem::is_directory(start)) {
        return entries;
    }
    entries.push_back({top + "/", {}});
    for (const auto& item : std::filesystem::recursive_directory_iterator(start)) {
        const std::string name = std::filesystem::relative(item.path(), root).generic_string();
        if (item.is_directory()) {
            entries.push_back({name + "/", {}});
        } else if (item.is_regular_file()) {
            std::ifstream in(item.path(), std::ios::binary);
            entries.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
        }
    }
    // Directory iteration has no fixed order, so the sort is what makes repeated builds match; it
    // also puts "a/" before "a/b".
    std::sort(entries.begin(), entries.end(),
              [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
    return entries;
}

} // namespace pack

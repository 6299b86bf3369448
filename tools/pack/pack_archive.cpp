// pack_archive <root> <top> <archive.zip>
// Packs the tree <root>/<top> into a deflated ZIP whose entry names start with "<top>/". The archive
// is rewritten only when the tree's listing (names, sizes, modification times) changed since the
// last run, so an unchanged tree does not relink the executables.
#include "zip_pack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Listing(const fs::path& root, const std::string& top) {
    std::ostringstream listing;
    const fs::path start = root / top;
    if (!fs::is_directory(start)) {
        return {};
    }
    std::vector<std::string> lines;
    for (const auto& item : fs::recursive_directory_iterator(start)) {
        std::ostringstream line;
        line << fs::relative(item.path(), root).generic_string();
        if (item.is_regular_file()) {
            line << ' ' << item.file_size() << ' ' << item.last_write_time().time_since_epoch().count();
        }
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) {
        listing << line << '\n';
    }
    return listing.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pack_archive <root> <top> <archive.zip>\n";
        return 2;
    }
    const fs::path root = argv[1];
    const std::string top = argv[2];
    const fs::path archive = argv[3];
    const fs::path manifest = archive.string() + ".listing";

    const std::string listing = Listing(root, top);
    if (fs::exists(archive) && fs::exists(manifest)) {
        std::ifstream in(manifest, std::ios::binary);
        const std::string previous((std::istreambuf_iterator<char>(in)), {});
        if (previous == listing) {
            return 0;
        }
    }

    std::string error;
    if (!pack::WriteZip(archive, pack::CollectTree(root, top), error)) {
        std::cerr << "pack_archive: " << error << '\n';
        return 1;
    }
    std::ofstream(manifest, std::ios::binary | std::ios::trunc) << listing;
    std::cout << "pack_archive: wrote " << fs::file_size(archive) << " bytes to " << archive.string() << '\n';
    return 0;
}

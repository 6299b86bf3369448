// Writes every MP3 fixture of the catalogue into the folder given, for test programs that cannot
// encode (the Windows tests). Unchanged files are left alone so that nothing downstream rebuilds.
#include "mp3_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_mp3_fixtures <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const audio_fixtures::Mp3Options& options : audio_fixtures::FixtureCatalogue()) {
        const std::string bytes = audio_fixtures::EncodeTestMp3(options);
        const std::filesystem::path path = folder / audio_fixtures::FixtureFileName(options);
        std::ifstream existing(path, std::ios::binary);
        if (existing && std::string(std::istreambuf_iterator<char>(existing), {}) == bytes) {
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "write_mp3_fixtures: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}

// The MP3 fixtures of the Windows tests, read from the files that the build for the building
// machine wrote (write_mp3_fixtures): there is no encoder in the Windows build.
#include "mp3_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace audio_fixtures {

std::string EncodeTestMp3(const Mp3Options& options) {
    const char* folder = std::getenv("DEMO_MP3_FIXTURE_DIR");
    const std::filesystem::path path =
        std::filesystem::path(folder != nullptr ? folder : "test-fixtures/mp3") / FixtureFileName(options);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("no MP3 fixture " + path.string() +
                                 ": add its options to FixtureCatalogue and rebuild the host build");
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace audio_fixtures

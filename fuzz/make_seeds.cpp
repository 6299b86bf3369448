// Writes a small corpus of valid files for each fuzz target into <folder>/<target>/, so that the
// fuzzers start from the formats' real structure rather than from nothing.
#include "support/dds_builder.h"
#include "support/targa_builder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The stream is a temporary, so the file is closed when the statement ends. Binary mode keeps each
// newline and pixel byte as given, where Windows text mode would expand 0x0A.
void Write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Passes on four bytes per pixel whatever `bits` says, so the 5x3 seed gets 60 and the 24-bit 2x2
// seed still gets 16.
std::string Targa(std::uint16_t width, std::uint16_t height, std::uint8_t bits) {
    std::string pixels;
    for (std::size_t i = 0; i < std::size_t{width} * height * 4; ++i) {
        // The cast keeps the low eight bits; byte 7 is 259, stored as 3. As 37 is odd, the pattern
        // repeats only after 256 bytes.
        pixels += static_cast<char>(i * 37);
    }
    return testing_support::BuildTargaFile(width, height, bits, pixels);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path root = argv[1];
    using namespace testing_support;

    const std::filesystem::path models = root / "model_text";
    Write(models, "shipped",
          "Vertex Count: 3\n\nData:\n\n"
          "  1.000000  0.000000 -0.500000  0.250000  0.750000  0.000000  1.000000  0.000000\n"
          " -1.000000  2.500000  0.000000  1.000000  0.000000  0.577350 -0.577350  0.577350\n"
          "  0.000000 -1.250000  3.000000  0.500000  1.000000 -1.000000  0.000000  0.000000\n");
    // Less usual spellings: a CRLF, exponents, a plus sign, and numbers with no digit before or
    // after the point.
    Write(models, "forms", "Count:2:\r\n1e5 -.5 +3. 0.1E-3 7 8\n9 10 11 12 13 14 15 16 trailing");
    Write(models, "empty", "Vertex Count: 0\n\nData:\n\n");

    const std::filesystem::path targa = root / "targa";
    Write(targa, "2x2", Targa(2, 2, 32));
    Write(targa, "5x3", Targa(5, 3, 32));
    Write(targa, "24bit", Targa(2, 2, 24));

    const std::filesystem::path dds = root / "dds";
    Write(dds, "bc7_cube", BuildDdsFile(Bc7CubeFields(16, 5), Bc7CubeDataBytes(16, 5)));
    const DdsFileFields rgba = LegacyRgba(4, 4, 3);
    // 84 is the full chain at four bytes per texel: 64 + 16 + 4.
    Write(dds, "legacy_rgba", BuildDdsFile(rgba, 84));
    DdsFileFields dxt1 = rgba;
    dxt1.pixelFormatFlags = 0x4;
    dxt1.fourCC = 0x31545844; // "DXT1"
    dxt1.caps2 = 0xFE00 | 0x200;
    // Each of the three levels fills a whole 8-byte block, even 2x2 and 1x1, which makes 24 bytes
    // per face.
    Write(dds, "legacy_dxt1_cube", BuildDdsFile(dxt1, 6 * 24));
    DdsFileFields volume = rgba;
    volume.flags |= 0x800000;
    volume.depth = 4;
    // Depth halves with each level too: four slices of 64 bytes, two of 16, one of 4.
    Write(dds, "legacy_volume", BuildDdsFile(volume, 4 * 64 + 2 * 16 + 4));
    DdsFileFields array1d;
    array1d.width = 8;
    array1d.mipCount = 4;
    array1d.dx10 = DdsDx10Fields{28, 2, 0, 3};
    Write(dds, "dx10_1d_array", BuildDdsFile(array1d, 3 * (32 + 16 + 8 + 4)));
    DdsFileFields nv12;
    nv12.width = 4;
    nv12.height = 4;
    nv12.dx10 = DdsDx10Fields{103, 3, 0, 1};
    // 16 luma bytes and 8 of chroma, which NV12 stores at half resolution both ways.
    Write(dds, "dx10_nv12", BuildDdsFile(nv12, 24));
    DdsFileFields cubeArray = Bc7CubeFields(8, 4);
    cubeArray.dx10->arraySize = 2;
    // The array size counts whole cubes, not faces, so two items double the data of one cube.
    Write(dds, "dx10_cube_array", BuildDdsFile(cubeArray, 2 * Bc7CubeDataBytes(8, 4)));
    return 0;
}

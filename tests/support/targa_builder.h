#pragma once

// Builds TGA files byte by byte for tests and fuzz seeds.
#include <cstdint>
#include <string>

namespace testing_support {

// An uncompressed true-colour header with the bottom-left origin, followed by `pixels` as stored
// (after the optional ID field).
inline std::string BuildTargaFile(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel,
                                  const std::string& pixels, const std::string& idField = "") {
    std::string file(18, '\0');
    file[0] = static_cast<char>(idField.size());
    file[2] = 2;
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = static_cast<char>(bitsPerPixel);
    file[17] = 0x08;
    return file + idField + pixels;
}

// One stored pixel: blue, green, red, alpha.
inline std::string Bgra(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255) {
    return {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red),
            static_cast<char>(alpha)};
}

} // namespace testing_support

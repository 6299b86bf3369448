/*
 * Decodes a TGA image from any byte source into RGBA bytes. ReadTarga takes the header, checks
 * depth and size, reads the whole pixel block and passes it to ConvertTargaPixels, which reorders
 * channels and, if asked, rows. The output vector is touched only once the full block has been
 * read.
 */
#include "assets/targa_reader.h"

#include <array>

namespace {

constexpr std::size_t kWidthOffset = 12;
constexpr std::size_t kHeightOffset = 14;
constexpr std::size_t kBitsPerPixelOffset = 16;
constexpr std::uint8_t kSupportedBitsPerPixel = 32;
constexpr std::size_t kBytesPerPixel = 4;

std::uint16_t ReadLittleEndian16(const std::array<std::byte, kTargaHeaderSize>& header, std::size_t offset) {
    // The low byte comes first: bytes 0x00 0x02 give 0x0200, or 512.
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(header[offset]) |
                                      (std::to_integer<unsigned>(header[offset + 1]) << 8));
}

} // namespace

void ConvertTargaPixels(const std::byte* stored, std::uint32_t width, std::uint32_t height, bool keepRowOrder,
                        std::uint8_t* rgba) {
    // Widened before multiplying, so row offsets are computed in std::size_t.
    const std::size_t rowBytes = std::size_t{width} * kBytesPerPixel;
    for (std::uint32_t row = 0; row < height; ++row) {
        // With a height of 4 and reversed rows, output row 0 comes from stored row 3 and row 3
        // from stored row 0.
        const std::uint32_t storedRow = keepRowOrder ? row : height - 1 - row;
        const std::byte* source = stored + storedRow * rowBytes;
        std::uint8_t* target = rgba + row * rowBytes;
        for (std::size_t i = 0; i < rowBytes; i += kBytesPerPixel) {
            // Red and blue trade places. The two buffers must not overlap: converting in place
            // would overwrite the stored blue before it is read.
            target[i + 0] = std::to_integer<std::uint8_t>(source[i + 2]);
            target[i + 1] = std::to_integer<std::uint8_t>(source[i + 1]);
            target[i + 2] = std::to_integer<std::uint8_t>(source[i + 0]);
            target[i + 3] = std::to_integer<std::uint8_t>(source[i + 3]);
        }
    }
}

bool ReadTarga(ByteSource& source, bool keepRowOrder, std::int32_t& width, std::int32_t& height,
               std::vector<std::uint8_t>& pixels) {
    std::array<std::byte, kTargaHeaderSize> header{};
    if (source.Read(header) != header.size()) {
        return false;
    }
    const std::uint16_t storedWidth = ReadLittleEndian16(header, kWidthOffset);
    const std::uint16_t storedHeight = ReadLittleEndian16(header, kHeightOffset);
    width = storedWidth;
    height = storedHeight;
    if (std::to_integer<std::uint8_t>(header[kBitsPerPixelOffset]) != kSupportedBitsPerPixel) {
        return false;
    }
    // Needs 64 bits: 65535 x 65535 x 4 is 17179344900, far beyond 32 bits.
    const std::uint64_t pixelBytes = std::uint64_t{storedWidth} * storedHeight * kBytesPerPixel;
    if (pixelBytes > kTargaMaxPixelBytes) {
        return false;
    }
    std::vector<std::byte> stored;
    if (!ReadExactly(source, pixelBytes, stored)) {
        return false;
    }
    // Both copies exist during the conversion, so a 1024 x 1024 image briefly needs twice 4194304
    // bytes.
    pixels.assign(static_cast<std::size_t>(pixelBytes), 0);
    ConvertTargaPixels(stored.data(), storedWidth, storedHeight, keepRowOrder, pixels.data());
    return true;
}

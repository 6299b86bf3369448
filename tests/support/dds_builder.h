#pragma once

// Builds DDS files byte by byte for tests, fuzz seeds and benchmarks.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace testing_support {

struct DdsDx10Fields {
    std::uint32_t format = 98;   // BC7_UNORM
    std::uint32_t dimension = 3; // TEXTURE2D
    std::uint32_t miscFlag = 0;
    std::uint32_t arraySize = 1;
};

struct DdsFileFields {
    std::uint32_t magic = 0x20534444; // "DDS "
    std::uint32_t headerSize = 124;
    std::uint32_t flags = 0x1007; // caps, height, width, pixel format
    std::uint32_t height = 1;
    std::uint32_t width = 1;
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 1;
    std::uint32_t pixelFormatSize = 32;
    std::uint32_t pixelFormatFlags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t rgbBitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::uint32_t caps2 = 0;
    std::optional<DdsDx10Fields> dx10; // announces itself through the FourCC "DX10"
};

inline constexpr std::uint32_t kFourCCDx10 = 0x30315844; // "DX10"

inline void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The headers followed by `dataBytes` texel bytes counting up from 0 (mod 251, so that a shifted
// level shows).
inline std::string BuildDdsFile(const DdsFileFields& fields, std::size_t dataBytes) {
    const std::size_t headerBytes = fields.dx10 ? 148 : 128;
    std::string bytes(headerBytes + dataBytes, '\0');
    PutU32(bytes, 0, fields.magic);
    PutU32(bytes, 4, fields.headerSize);
    PutU32(bytes, 8, fields.flags);
    PutU32(bytes, 12, fields.height);
    PutU32(bytes, 16, fields.width);
    PutU32(bytes, 24, fields.depth);
    PutU32(bytes, 28, fields.mipCount);
    PutU32(bytes, 76, fields.pixelFormatSize);
    PutU32(bytes, 80, fields.dx10 ? (fields.pixelFormatFlags | 0x4) : fields.pixelFormatFlags);
    PutU32(bytes, 84, fields.dx10 ? kFourCCDx10 : fields.fourCC);
    PutU32(bytes, 88, fields.rgbBitCount);
    for (std::size_t i = 0; i < 4; ++i) {
        PutU32(bytes, 92 + 4 * i, fields.masks[i]);
    }
    PutU32(bytes, 108, 0x1000); // texture
    PutU32(bytes, 112, fields.caps2);
    if (fields.dx10) {
        PutU32(bytes, 128, fields.dx10->format);
        PutU32(bytes, 132, fields.dx10->dimension);
        PutU32(bytes, 136, fields.dx10->miscFlag);
        PutU32(bytes, 140, fields.dx10->arraySize);
    }
    for (std::size_t i = 0; i < dataBytes; ++i) {
        bytes[headerBytes + i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// An uncompressed 32-bit RGBA file without the DX10 header, as older tools write them.
inline DdsFileFields LegacyRgba(std::uint32_t width, std::uint32_t height, std::uint32_t mips = 1) {
    DdsFileFields fields;
    fields.width = width;
    fields.height = height;
    fields.mipCount = mips;
    fields.pixelFormatFlags = 0x41; // RGB with alpha
    fields.rgbBitCount = 32;
    fields.masks[0] = 0xFF;
    fields.masks[1] = 0xFF00;
    fields.masks[2] = 0xFF0000;
    fields.masks[3] = 0xFF000000;
    return fields;
}

// The bytes of one BC7 cube of `edge` x `edge` texels with `mips` levels, as the sky-box file is laid
// out: six faces, each with all its levels.
inline std::size_t Bc7CubeDataBytes(std::uint32_t edge, std::uint32_t mips) {
    std::size_t face = 0;
    for (std::uint32_t level = 0; level < mips; ++level) {
        const std::size_t blocks = std::max<std::uint32_t>(1, ((edge >> level) + 3) / 4);
        face += blocks * blocks * 16;
    }
    return 6 * face;
}

inline DdsFileFields Bc7CubeFields(std::uint32_t edge, std::uint32_t mips) {
    DdsFileFields fields;
    fields.flags = 0x21007; // with the mip count flag
    fields.width = edge;
    fields.height = edge;
    fields.mipCount = mips;
    fields.caps2 = 0xFE00 | 0x200;
    fields.dx10 = DdsDx10Fields{98, 3, 0x4, 1};
    return fields;
}

} // namespace testing_support

/*
 * Decodes the header of a DDS texture file into a DdsDescription and checks it against the size
 * limits. ReadDdsHeader reads the fields common to both header kinds, then lets ReadDx10Header or
 * ReadLegacyHeader settle format, dimension and array size; CheckLimits comes last because it
 * depends on that dimension. Fields are read at fixed offsets without bounds checks, so the file
 * size has to be tested first. The pixels are not copied: the description points into the caller's
 * bytes, which must outlive it.
 */
#include "assets/dds_file.h"

#include <cstring>

namespace {

constexpr std::uint32_t kMagic = MakeFourCC('D', 'D', 'S', ' ');
constexpr std::uint32_t kHeaderStructSize = 124;
constexpr std::uint32_t kPixelFormatStructSize = 32;
constexpr std::uint32_t kDx10FourCC = MakeFourCC('D', 'X', '1', '0');

constexpr std::uint32_t kHeaderFlagHeight = 0x2;
constexpr std::uint32_t kHeaderFlagDepth = 0x800000;
constexpr std::uint32_t kCaps2Cubemap = 0x200;
// The cube-map bit 0x200 together with one bit for each of the six faces.
constexpr std::uint32_t kCaps2AllFaces = 0xFE00;
constexpr std::uint32_t kDx10MiscTextureCube = 0x4;
constexpr std::uint32_t kCubeFaces = 6;

// Field offsets from the start of the file.
enum Offset : std::size_t {
    kMagicAt = 0,
    kHeaderSizeAt = 4,
    kFlagsAt = 8,
    kHeightAt = 12,
    kWidthAt = 16,
    kDepthAt = 24,
    kMipCountAt = 28,
    kPixelFormatSizeAt = 76,
    kPixelFormatFlagsAt = 80,
    kFourCCAt = 84,
    kRgbBitCountAt = 88,
    kRedMaskAt = 92,
    kGreenMaskAt = 96,
    kBlueMaskAt = 100,
    kAlphaMaskAt = 104,
    kCaps2At = 112,
    // From here on the fields belong to the DX10 extension, which starts after 4 bytes of magic
    // and 124 of header. They may be read only after the larger size check in ReadDdsHeader.
    kDxgiFormatAt = 128,
    kResourceDimensionAt = 132,
    kMiscFlagAt = 136,
    kArraySizeAt = 140,
};

// Builds the value from its lowest byte up, so host byte order and alignment do not matter: 7C 00
// 00 00 gives 124. The caller guarantees that offset + 4 lies within the file.
std::uint32_t ReadU32(std::span<const std::byte> file, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::to_integer<std::uint32_t>(file[offset + i]) << (8 * i);
    }
    return value;
}

bool IsEven(std::uint32_t value) {
    return value % 2 == 0;
}

// Whether the format can be laid out and created with this dimension and width/height.
bool IsUsableFormat(gpu::Format format, std::uint32_t resourceDimension, std::uint32_t width,
                    std::uint32_t height) {
    switch (format) {
    case gpu::Format::NV12:
    case gpu::Format::P010:
    case gpu::Format::P016:
    case gpu::Format::Opaque420:
        // These formats store colour at half resolution in both directions, so an odd width or
        // height would leave half a sample.
        return resourceDimension == static_cast<std::uint32_t>(DdsDimension::kTexture2D) && IsEven(width) &&
               IsEven(height);
    case gpu::Format::YUY2:
    case gpu::Format::Y210:
    case gpu::Format::Y216:
    case gpu::Format::P208:
        // Colour is halved only horizontally here, so the height is free.
        return IsEven(width);
    case gpu::Format::NV11:
        // One colour sample covers four pixels of a row.
        return width % 4 == 0;
    case gpu::Format::AI44:
    case gpu::Format::IA44:
    case gpu::Format::P8:
    case gpu::Format::A8P8:
        return false;
    default:
        // The format number comes straight from the file; one without a known pixel size cannot be
        // laid out and is refused.
        return DdsBitsPerPixel(format) != 0;
    }
}

// Expects width, height and depth to be filled in already, since the format check and the
// dimension cases use them.
gpu::Result ReadDx10Header(std::span<const std::byte> file, std::uint32_t flags,
                           DdsDescription& description) {
    const std::uint32_t arraySize = ReadU32(file, kArraySizeAt);
    if (arraySize == 0) {
        return gpu::kInvalidData;
    }
    description.format = static_cast<gpu::Format>(ReadU32(file, kDxgiFormatAt));
    const std::uint32_t resourceDimension = ReadU32(file, kResourceDimensionAt);
    if (!IsUsableFormat(description.format, resourceDimension, description.width, description.height)) {
        return gpu::kNotSupported;
    }
    // Widened: a forged array size times six must not wrap around below the limit.
    std::uint64_t items = arraySize;
    switch (static_cast<DdsDimension>(resourceDimension)) {
    case DdsDimension::kTexture1D:
        // A 1D texture may leave its height out, but a height that is flagged as present has to be
        // 1.
        if ((flags & kHeaderFlagHeight) != 0 && description.height != 1) {
            return gpu::kInvalidData;
        }
        description.height = 1;
        description.depth = 1;
        break;
    case DdsDimension::kTexture2D:
        if ((ReadU32(file, kMiscFlagAt) & kDx10MiscTextureCube) != 0) {
            // The file counts whole cubes, the description counts faces: 2 cubes become 12. In 32
            // bits, 715827883 cubes would wrap around to 2.
            items *= kCubeFaces;
            description.isCube = true;
        }
        description.depth = 1;
        break;
    case DdsDimension::kTexture3D:
        // Without the flag the depth field carries no meaning, and a volume cannot do without its
        // depth.
        if ((flags & kHeaderFlagDepth) == 0) {
            return gpu::kInvalidData;
        }
        if (arraySize > 1) {
            return gpu::kNotSupported;
        }
        break;
    default:
        return gpu::kNotSupported;
    }
    if (items > kDdsMaxArraySize) {
        return gpu::kNotSupported;
    }
    description.dimension = static_cast<DdsDimension>(resourceDimension);
    // Lossless, because the limit was checked while the count was still 64 bits wide.
    description.arraySize = static_cast<std::uint32_t>(items);
    return gpu::kOk;
}

// Older headers name no dimension: a depth flag makes the texture a volume, anything else is 2D,
// and a 1D texture is never reported. The array size stays at the caller's 1 except for a cube
// map.
gpu::Result ReadLegacyHeader(std::span<const std::byte> file, std::uint32_t flags,
                             DdsDescription& description) {
    const DdsPixelFormat pixelFormat{ReadU32(file, kPixelFormatFlagsAt), ReadU32(file, kFourCCAt),
                                     ReadU32(file, kRgbBitCountAt),      ReadU32(file, kRedMaskAt),
                                     ReadU32(file, kGreenMaskAt),        ReadU32(file, kBlueMaskAt),
                                     ReadU32(file, kAlphaMaskAt)};
    const std::optional<gpu::Format> format = DdsFormatFromPixelFormat(pixelFormat);
    if (!format) {
        return gpu::kNotSupported;
    }
    description.format = *format;
    if ((flags & kHeaderFlagDepth) != 0) {
        description.dimension = DdsDimension::kTexture3D;
        return gpu::kOk;
    }
    description.dimension = DdsDimension::kTexture2D;
    description.depth = 1;
    const std::uint32_t caps2 = ReadU32(file, kCaps2At);
    if ((caps2 & kCaps2Cubemap) != 0) {
        // Cube maps with only some faces cannot be created.
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces) {
            return gpu::kNotSupported;
        }
        description.arraySize = kCubeFaces;
        description.isCube = true;
    }
    return gpu::kOk;
}

gpu::Result CheckLimits(const DdsDescription& description) {
    if (description.mipCount > kDdsMaxMipCount) {
        return gpu::kNotSupported;
    }
    // Stays false for a dimension outside the three cases, which is then refused as unsupported.
    bool within = false;
    switch (description.dimension) {
    case DdsDimension::kTexture1D:
        within = description.arraySize <= kDdsMaxArraySize && description.width <= kDdsMax1DWidth;
        break;
    case DdsDimension::kTexture2D:
        within = description.arraySize <= kDdsMaxArraySize && description.width <= kDdsMax2DSize &&
                 description.height <= kDdsMax2DSize;
        break;
    case DdsDimension::kTexture3D:
        within = description.arraySize == 1 && description.width <= kDdsMax3DSize &&
                 description.height <= kDdsMax3DSize && description.depth <= kDdsMax3DSize;
        break;
    }
    return within ? gpu::kOk : gpu::kNotSupported;
}

} // namespace

gpu::Result ReadDdsHeader(std::span<const std::byte> file, DdsDescription& description) {
    // Clears what an earlier call left behind. After a failure the fields may be partly filled, so
    // only the result tells whether they count.
    description = {};
    // The size tests stand first because || stops at the first true one, which keeps ReadU32
    // inside a short file.
    if (file.size() > UINT32_MAX || file.size() < kDdsHeaderSize || ReadU32(file, kMagicAt) != kMagic ||
        ReadU32(file, kHeaderSizeAt) != kHeaderStructSize ||
        ReadU32(file, kPixelFormatSizeAt) != kPixelFormatStructSize) {
        return gpu::kFail;
    }
    // The FourCC field counts only when its flag is set, so both are tested before the extension
    // is assumed.
    const bool hasDx10Header =
        (ReadU32(file, kPixelFormatFlagsAt) & kDdpfFourCC) != 0 && ReadU32(file, kFourCCAt) == kDx10FourCC;
    if (hasDx10Header && file.size() < kDdsDx10HeaderSize) {
        return gpu::kFail;
    }
    const std::uint32_t flags = ReadU32(file, kFlagsAt);
    description.width = ReadU32(file, kWidthAt);
    description.height = ReadU32(file, kHeightAt);
    description.depth = ReadU32(file, kDepthAt);
    description.mipCount = ReadU32(file, kMipCountAt);
    // A file without mipmaps may store 0 here; it still holds the full-size image, which is one
    // level.
    if (description.mipCount == 0) {
        description.mipCount = 1;
    }
    description.arraySize = 1;
    const gpu::Result read =
        hasDx10Header ? ReadDx10Header(file, flags, description) : ReadLegacyHeader(file, flags, description);
    if (gpu::Failed(read)) {
        return read;
    }
    const gpu::Result limits = CheckLimits(description);
    if (gpu::Failed(limits)) {
        return limits;
    }
    // Set only on success; the pixels begin right after whichever header was read.
    description.data = file.subspan(hasDx10Header ? kDdsDx10HeaderSize : kDdsHeaderSize);
    return gpu::kOk;
}

/*
 * Checks how DDS files are parsed, using files built in memory and no GPU device. A file goes
 * through ReadDdsHeader, which fills a description whose data view points into the file, and then
 * through LayoutDdsData, which turns that description into one record per array item and level,
 * again pointing into the file. The strings that hold the files therefore have to outlive the
 * descriptions and layouts made from them. The last tests call the format helpers directly with
 * tables of numbers: legacy pixel format to DXGI format, bits per pixel, and surface sizes.
 */
#include "support/dds_builder.h"
#include "assets/dds_file.h"
#include "assets/dds_format.h"
#include "assets/dds_layout.h"

#include <gtest/gtest.h>
#include <span>
#include <string>

namespace {

using testing_support::BuildDdsFile;
using testing_support::DdsDx10Fields;
using testing_support::DdsFileFields;
using testing_support::LegacyRgba;

// A view, not a copy: the string must stay alive and unchanged while a description or layout made
// from it is in use. The tests below rely on this when they compare record addresses with
// addresses inside the file.
std::span<const std::byte> Bytes(const std::string& file) {
    return std::as_bytes(std::span(file.data(), file.size()));
}

// The header check followed by the layout of every level, as the loader runs them.
gpu::Result Inspect(const std::string& file, DdsLayout* layoutOut = nullptr, std::uint32_t maxSize = 0) {
    DdsDescription description;
    const gpu::Result header = ReadDdsHeader(Bytes(file), description);
    // A header failure ends the check here, so the caller's layout stays as it was and the result
    // code is that of the header step alone.
    if (gpu::Failed(header)) {
        return header;
    }
    DdsLayout layout;
    const gpu::Result laidOut = LayoutDdsData(description, maxSize, layout);
    // Copied out whatever the layout step returned, so a caller has to look at the result before
    // it trusts the contents. The copied records still point into `file`.
    if (layoutOut != nullptr) {
        *layoutOut = layout;
    }
    return laidOut;
}


// The format and dimension are plain numbers so that a case can also ask for values no enumerator
// stands for, such as format 200 or dimension 5. Dimension 2 is a 1D texture, 3 a 2D texture and 4
// a volume. With the cube flag (4) in miscFlag, arraySize counts cubes, not faces.
DdsFileFields Dx10(std::uint32_t format, std::uint32_t dimension, std::uint32_t width, std::uint32_t height,
                   std::uint32_t arraySize = 1, std::uint32_t miscFlag = 0) {
    DdsFileFields fields;
    fields.width = width;
    fields.height = height;
    fields.dx10 = DdsDx10Fields{format, dimension, miscFlag, arraySize};
    return fields;
}

// Changes a copy, so a set of fields shared by several cases stays as it was. The change is a
// plain function pointer, which a lambda converts to only if it captures nothing.
DdsFileFields With(DdsFileFields fields, void (*change)(DdsFileFields&)) {
    change(fields);
    return fields;
}

struct RuleCase {
    const char* rule;
    // Held by value because Inspect merely views the bytes; the table keeps them alive until its
    // loop has run.
    std::string file;
    gpu::Result expected;
};

TEST(DdsReader, GivesEachRuleItsResultCode) {
    // Six faces of 256 + 64 + 16 + 4 + 1 + 1 + 1 = 343 blocks of 16 bytes, 32928 bytes in total.
    // One byte less must be reported as the end of the file, while bytes after the last level are
    // accepted.
    const std::size_t cubeBytes = testing_support::Bc7CubeDataBytes(64, 7);
    const DdsFileFields cube = testing_support::Bc7CubeFields(64, 7);
    // Apart from the cases about missing bytes, a file should break one rule only, or the code of
    // another rule could hide the one meant. The cuts sit one byte under a boundary: 127 is under
    // 4 + 124 bytes of magic and header, 147 under those plus the 20 of the DX10 header. The
    // wrapping cube count is 0x2AAAAAAB * 6 = 2^32 + 2, which would pass as 2 faces in 32 bits.
    // The odd NV12 level is the second one, since 4 x 6 halves to 2 x 3.
    const RuleCase cases[] = {
        {"a BC7 cube with all its levels", BuildDdsFile(cube, cubeBytes), gpu::kOk},
        {"bytes after the last level", BuildDdsFile(cube, cubeBytes + 100), gpu::kOk},
        {"the last level cut short", BuildDdsFile(cube, cubeBytes - 1), gpu::kEndOfFile},
        {"a 127-byte file", BuildDdsFile(LegacyRgba(1, 1), 0).substr(0, 127), gpu::kFail},
        {"a 128-byte file without texels", BuildDdsFile(LegacyRgba(1, 1), 0), gpu::kEndOfFile},
        {"a wrong magic", BuildDdsFile(With(LegacyRgba(1, 1), [](DdsFileFields& f) { f.magic = 0x20534443; }), 4),
         gpu::kFail},
        {"a header size other than 124",
         BuildDdsFile(With(LegacyRgba(1, 1), [](DdsFileFields& f) { f.headerSize = 128; }), 4), gpu::kFail},
        {"a pixel-format size other than 32",
         BuildDdsFile(With(LegacyRgba(1, 1), [](DdsFileFields& f) { f.pixelFormatSize = 0; }), 4), gpu::kFail},
        {"a DX10 header cut short", BuildDdsFile(Dx10(28, 3, 1, 1), 0).substr(0, 147), gpu::kFail},
        {"a DX10 array size of 0", BuildDdsFile(Dx10(28, 3, 1, 1, 0), 4), gpu::kInvalidData},
        {"a DX10 header with P8", BuildDdsFile(Dx10(113, 3, 1, 1), 4), gpu::kNotSupported},
        {"a DX10 header with AI44, IA44 or A8P8", BuildDdsFile(Dx10(114, 3, 1, 1), 8), gpu::kNotSupported},
        {"DXGI_FORMAT_UNKNOWN", BuildDdsFile(Dx10(0, 3, 1, 1), 4), gpu::kNotSupported},
        {"a format number beyond the table", BuildDdsFile(Dx10(200, 3, 1, 1), 4), gpu::kNotSupported},
        {"NV12 at an even size", BuildDdsFile(Dx10(103, 3, 2, 2), 6), gpu::kOk},
        {"NV12 at an odd width", BuildDdsFile(Dx10(103, 3, 3, 2), 12), gpu::kNotSupported},
        {"NV12 as a 1D texture", BuildDdsFile(Dx10(103, 2, 2, 2), 12), gpu::kNotSupported},
        {"NV12 at an odd height in a smaller level",
         BuildDdsFile(With(Dx10(103, 3, 4, 6), [](DdsFileFields& f) { f.mipCount = 2; }), 100),
         gpu::kInvalidArg},
        {"YUY2 at an odd width", BuildDdsFile(Dx10(107, 3, 3, 2), 16), gpu::kNotSupported},
        {"P208 at an even width", BuildDdsFile(Dx10(130, 3, 2, 2), 6), gpu::kOk},
        {"NV11 at a width that is not a multiple of 4", BuildDdsFile(Dx10(110, 3, 6, 2), 32),
         gpu::kNotSupported},
        {"a 1D texture with a height", BuildDdsFile(Dx10(28, 2, 4, 2), 16), gpu::kInvalidData},
        {"a 1D texture with height 1", BuildDdsFile(Dx10(28, 2, 4, 1), 16), gpu::kOk},
        {"a volume without the depth flag", BuildDdsFile(Dx10(28, 4, 1, 1), 4), gpu::kInvalidData},
        {"a volume array",
         BuildDdsFile(With(Dx10(28, 4, 1, 1, 2),
                           [](DdsFileFields& f) {
                               // The depth flag is set so that this case gets past the check for a
                               // volume without it and reaches the one for volume arrays.
                               f.flags |= 0x800000;
                               f.depth = 1;
                           }),
                      8),
         gpu::kNotSupported},
        {"an unknown resource dimension", BuildDdsFile(Dx10(28, 5, 1, 1), 4), gpu::kNotSupported},
        {"a legacy cube with some face bits",
         BuildDdsFile(With(LegacyRgba(1, 1), [](DdsFileFields& f) { f.caps2 = 0x200 | 0x0400 | 0x0800; }), 24),
         gpu::kNotSupported},
        {"a legacy cube with all face bits",
         BuildDdsFile(With(LegacyRgba(1, 1), [](DdsFileFields& f) { f.caps2 = 0x200 | 0xFE00; }), 24), gpu::kOk},
        {"a legacy format without a match",
         BuildDdsFile(With(LegacyRgba(1, 1), [](DdsFileFields& f) { f.masks[0] = 0xF; }), 4), gpu::kNotSupported},
        {"16 mip levels", BuildDdsFile(LegacyRgba(1, 1, 16), 64), gpu::kNotSupported},
        {"15 mip levels", BuildDdsFile(LegacyRgba(1, 1, 15), 60), gpu::kOk},
        {"a 2D width beyond 16384", BuildDdsFile(LegacyRgba(16385, 1), 16385 * 4), gpu::kNotSupported},
        {"a 2D height beyond 16384", BuildDdsFile(LegacyRgba(1, 16385), 16385 * 4), gpu::kNotSupported},
        {"a 1D width beyond 16384", BuildDdsFile(Dx10(28, 2, 16385, 1), 16385 * 4), gpu::kNotSupported},
        {"an array of 2049", BuildDdsFile(Dx10(28, 3, 1, 1, 2049), 2049 * 4), gpu::kNotSupported},
        {"a cube array of 342 cubes (2052 faces)", BuildDdsFile(Dx10(28, 3, 1, 1, 342, 4), 2052 * 4),
         gpu::kNotSupported},
        {"a cube count whose face count wraps around 32 bits",
         BuildDdsFile(Dx10(28, 3, 1, 1, 0x2AAAAAAB, 4), 64), gpu::kNotSupported},
        {"a volume deeper than 2048",
         BuildDdsFile(With(Dx10(61, 4, 1, 1),
                           [](DdsFileFields& f) {
                               // Again the depth flag, without which the file would be refused as
                               // invalid data before its depth counted.
                               f.flags |= 0x800000;
                               // One slice past the limit. The file has 2049 bytes, one for each
                               // slice of this 8-bit format, so a lack of data cannot be the
                               // reason for the refusal.
                               f.depth = 2049;
                           }),
                      2049),
         gpu::kNotSupported},
        {"a surface of 4 GiB", BuildDdsFile(Dx10(2, 3, 16384, 16384), 16), gpu::kArithmeticOverflow},
    };
    // EXPECT rather than ASSERT, so one broken rule does not hide the state of those after it; the
    // label tells which file failed.
    for (const RuleCase& rule : cases) {
        EXPECT_EQ(Inspect(rule.file), rule.expected) << rule.rule;
    }
}

TEST(DdsReader, ReadsAMipCountOfZeroAsOneLevel) {
    DdsLayout layout;
    // The 64 bytes are exactly one 4 x 4 level of 4-byte texels. If 0 were read as a full chain,
    // the file would need 84 bytes and fail with kEndOfFile.
    ASSERT_EQ(Inspect(BuildDdsFile(LegacyRgba(4, 4, 0), 64), &layout), gpu::kOk);
    EXPECT_EQ(layout.mipCount, 1u);
    EXPECT_EQ(layout.subresources.size(), 1u);
}

// The sky-box layout at a smaller edge: six faces, each with every level from the largest down.
TEST(DdsReader, LaysOutACubeFaceByFaceWithItsSmallestLevelsInOneBlock) {
    // Kept in a named string because the description and the records below point into it.
    const std::string file =
        BuildDdsFile(testing_support::Bc7CubeFields(64, 7), testing_support::Bc7CubeDataBytes(64, 7));
    DdsDescription description;
    ASSERT_EQ(ReadDdsHeader(Bytes(file), description), gpu::kOk);
    EXPECT_TRUE(description.isCube);
    // Counted in faces: one cube is 6 array items.
    EXPECT_EQ(description.arraySize, 6u);
    EXPECT_EQ(description.format, gpu::Format::BC7_UNorm);
    DdsLayout layout;
    ASSERT_EQ(LayoutDdsData(description, 0, layout), gpu::kOk);
    EXPECT_EQ(layout.width, 64u);
    EXPECT_EQ(layout.height, 64u);
    EXPECT_EQ(layout.mipCount, 7u);
    // 6 faces of 7 levels. This has to stop the test on failure, because the loop below indexes up
    // to record 41.
    ASSERT_EQ(layout.subresources.size(), 42u);
    // Walks through the data in step with the records, so that each one must begin exactly where
    // the one before it ended, with no padding between levels or faces.
    const std::byte* expected = description.data.data();
    for (std::size_t face = 0; face < 6; ++face) {
        for (std::uint32_t level = 0; level < 7; ++level) {
            const DdsSubresource& record = layout.subresources[face * 7 + level];
            // Edges are counted in 4 x 4 blocks and never drop below one. Level 0 has 64 / 4 = 16
            // blocks, so a row of 256 bytes and a slice of 4096; level 5 is 2 texels wide, 2 / 4
            // gives 0, and the maximum lifts it to 1.
            const std::uint32_t blocks = std::max<std::uint32_t>(1, (64u >> level) / 4);
            EXPECT_EQ(record.bytes, expected) << face << "/" << level;
            EXPECT_EQ(record.rowPitch, blocks * 16) << face << "/" << level;
            EXPECT_EQ(record.slicePitch, blocks * blocks * 16) << face << "/" << level;
            expected += record.slicePitch;
        }
        // 4 x 4, 2 x 2 and 1 x 1 each take one block.
        EXPECT_EQ(layout.subresources[face * 7 + 4].slicePitch, 16u);
        EXPECT_EQ(layout.subresources[face * 7 + 5].slicePitch, 16u);
        EXPECT_EQ(layout.subresources[face * 7 + 6].slicePitch, 16u);
    }
    // The walk has to end exactly at the end of the data, so no bytes are left unaccounted for.
    EXPECT_EQ(expected, description.data.data() + description.data.size());
}

// A volume gets one record per level, not one per slice. The levels are 4 x 4 x 4, 2 x 2 x 2 and 1
// x 1 x 1 texels of 4 bytes: 256 + 32 + 4 = 292 bytes.
TEST(DdsReader, LaysOutVolumeLevelsWithAllTheirSlices) {
    const std::string file = BuildDdsFile(With(Dx10(28, 4, 4, 4),
                                               [](DdsFileFields& f) {
                                                   f.flags |= 0x800000;
                                                   f.depth = 4;
                                                   f.mipCount = 3;
                                               }),
                                          4 * 4 * 4 * 4 + 2 * 2 * 2 * 4 + 4);
    DdsLayout layout;
    ASSERT_EQ(Inspect(file, &layout), gpu::kOk);
    ASSERT_EQ(layout.subresources.size(), 3u);
    EXPECT_EQ(layout.depth, 4u);
    // The texels start after 4 bytes of magic, 124 of header and 20 of DX10 header.
    const std::byte* data = Bytes(file).data() + 148;
    EXPECT_EQ(layout.subresources[0].bytes, data);
    // The slice pitch covers a single depth slice, 4 * 4 * 4 bytes. The next level starts four of
    // these further on, at 256, and the last one after two more slices of 16, at 288.
    EXPECT_EQ(layout.subresources[0].slicePitch, 64u);
    EXPECT_EQ(layout.subresources[1].bytes, data + 256);
    EXPECT_EQ(layout.subresources[1].slicePitch, 16u);
    EXPECT_EQ(layout.subresources[2].bytes, data + 288);
    // One missing byte falls into the 1 x 1 x 1 level, which shows that the size check reaches the
    // last level.
    EXPECT_EQ(Inspect(file.substr(0, file.size() - 1)), gpu::kEndOfFile);
}

// The retry after the device refused the full size: levels beyond the limit are passed over.
TEST(DdsReader, LeavesOutLevelsBeyondASizeLimit) {
    // Two items with seven levels from 64 x 32 down to 1 x 1, 2731 texels in each item.
    const std::string file =
        BuildDdsFile(With(Dx10(28, 3, 64, 32, 2), [](DdsFileFields& f) { f.mipCount = 7; }),
                     2 * (64 * 32 + 32 * 16 + 16 * 8 + 8 * 4 + 4 * 2 + 2 * 1 + 1 * 1) * 4);
    DdsLayout layout;
    // With a limit of 16, the levels of 64 x 32 and 32 x 16 are passed over and 16 x 8 becomes the
    // first, which leaves five of the seven.
    ASSERT_EQ(Inspect(file, &layout, 16), gpu::kOk);
    EXPECT_EQ(layout.width, 16u);
    EXPECT_EQ(layout.height, 8u);
    EXPECT_EQ(layout.mipCount, 5u);
    ASSERT_EQ(layout.subresources.size(), 10u);
    const std::byte* data = Bytes(file).data() + 148;
    // The skipped levels still take up room in the file: (2048 + 512) * 4 = 10240 bytes lie before
    // the first kept one.
    EXPECT_EQ(layout.subresources[0].bytes, data + (64 * 32 + 32 * 16) * 4);
    EXPECT_EQ(layout.subresources[5].bytes,
              data + (64 * 32 + 32 * 16 + 16 * 8 + 8 * 4 + 4 * 2 + 2 + 1 + 64 * 32 + 32 * 16) * 4)
        << "the second item starts after all the levels of the first, skipped ones included";

    // The single level is 64 wide, over the limit of 32, and there is no smaller one to fall back
    // on.
    EXPECT_EQ(Inspect(BuildDdsFile(LegacyRgba(64, 64), 64 * 64 * 4), nullptr, 32), gpu::kFail) << "no level kept";
}

// The layout is also safe on a description that never went through the header checks.
TEST(DdsReader, ReportsRecordsBeyondMemoryAsOutOfMemory) {
    const std::byte data[4] = {};
    DdsDescription description;
    description.format = gpu::Format::R8_UNorm;
    description.width = description.height = description.depth = 1;
    // Both counts are at their maximum. Their product is close to 2^64, more records than memory
    // can hold, but it would wrap around to 1 in 32 bits. The failure has to come back as a result
    // code, not as an exception.
    description.mipCount = 0xFFFFFFFF;
    description.arraySize = 0xFFFFFFFF;
    description.data = data;
    DdsLayout layout;
    EXPECT_EQ(LayoutDdsData(description, 0, layout), gpu::kOutOfMemory);
}

TEST(DdsFormat, MapsEveryLegacyPixelFormat) {
    struct Case {
        std::uint32_t flags;
        std::uint32_t bits;
        // Red, green, blue, alpha, in that order.
        std::uint32_t masks[4];
        std::uint32_t fourCC;
        std::uint32_t expected; // the DXGI format number, 0 for none
    };
    // Takes a literal of at least four characters. The FourCC rows with a bare number use old
    // Direct3D format numbers, which files store in the same field.
    const auto four = [](const char* code) { return MakeFourCC(code[0], code[1], code[2], code[3]); };
    // Most RGB rows match on bit count and masks together, so 24-bit colour finds no format. The
    // 8-bit alpha rows show that masks play no part there: {1, 2, 3, 4} still gives 65. DXT2 and
    // DXT3 share format 74, and DXT4 and DXT5 share 77, because the DXGI format does not say
    // whether colour is premultiplied by alpha.
    const Case cases[] = {
        {kDdpfRgb, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 0, 28},
        {kDdpfRgb, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0, 87},
        {kDdpfRgb, 32, {0xFF0000, 0xFF00, 0xFF, 0}, 0, 88},
        {kDdpfRgb, 32, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}, 0, 24},
        {kDdpfRgb, 32, {0xFFFF, 0xFFFF0000, 0, 0}, 0, 35},
        {kDdpfRgb, 32, {0xFFFFFFFF, 0, 0, 0}, 0, 41},
        {kDdpfRgb, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, 0, 86},
        {kDdpfRgb, 16, {0xF800, 0x7E0, 0x1F, 0}, 0, 85},
        {kDdpfRgb, 16, {0xF00, 0xF0, 0xF, 0xF000}, 0, 115},
        {kDdpfRgb, 16, {0xFF, 0, 0, 0xFF00}, 0, 49},
        {kDdpfRgb, 16, {0xFFFF, 0, 0, 0}, 0, 56},
        {kDdpfRgb, 8, {0xFF, 0, 0, 0}, 0, 61},
        {kDdpfRgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}, 0, 0},
        {kDdpfLuminance, 16, {0xFFFF, 0, 0, 0}, 0, 56},
        {kDdpfLuminance, 16, {0xFF, 0, 0, 0xFF00}, 0, 49},
        {kDdpfLuminance, 8, {0xFF, 0, 0, 0}, 0, 61},
        {kDdpfLuminance, 8, {0xFF, 0, 0, 0xFF00}, 0, 49},
        {kDdpfLuminance, 32, {0xFF, 0, 0, 0}, 0, 0},
        {kDdpfAlpha, 8, {0, 0, 0, 0xFF}, 0, 65},
        {kDdpfAlpha, 8, {1, 2, 3, 4}, 0, 65},
        {kDdpfAlpha, 16, {0, 0, 0, 0xFFFF}, 0, 0},
        {kDdpfBumpDuDv, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 0, 31},
        {kDdpfBumpDuDv, 32, {0xFFFF, 0xFFFF0000, 0, 0}, 0, 37},
        {kDdpfBumpDuDv, 16, {0xFF, 0xFF00, 0, 0}, 0, 51},
        {kDdpfFourCC, 0, {}, four("DXT1"), 71},
        {kDdpfFourCC, 0, {}, four("DXT2"), 74},
        {kDdpfFourCC, 0, {}, four("DXT3"), 74},
        {kDdpfFourCC, 0, {}, four("DXT4"), 77},
        {kDdpfFourCC, 0, {}, four("DXT5"), 77},
        {kDdpfFourCC, 0, {}, four("ATI1"), 80},
        {kDdpfFourCC, 0, {}, four("BC4U"), 80},
        {kDdpfFourCC, 0, {}, four("BC4S"), 81},
        {kDdpfFourCC, 0, {}, four("ATI2"), 83},
        {kDdpfFourCC, 0, {}, four("BC5U"), 83},
        {kDdpfFourCC, 0, {}, four("BC5S"), 84},
        {kDdpfFourCC, 0, {}, four("RGBG"), 68},
        {kDdpfFourCC, 0, {}, four("GRGB"), 69},
        {kDdpfFourCC, 0, {}, four("YUY2"), 107},
        {kDdpfFourCC, 0, {}, 36, 11},
        {kDdpfFourCC, 0, {}, 110, 13},
        {kDdpfFourCC, 0, {}, 111, 54},
        {kDdpfFourCC, 0, {}, 112, 34},
        {kDdpfFourCC, 0, {}, 113, 10},
        {kDdpfFourCC, 0, {}, 114, 41},
        {kDdpfFourCC, 0, {}, 115, 16},
        {kDdpfFourCC, 0, {}, 116, 2},
        {kDdpfFourCC, 0, {}, four("DXT6"), 0},
        {kDdpfFourCC, 0, {}, four("DX10"), 0},
        // The first flag in the order RGB, luminance, alpha, bump, FourCC picks the group.
        {kDdpfRgb | kDdpfFourCC, 8, {0xFF, 0, 0, 0}, four("DXT1"), 61},
        {kDdpfLuminance | kDdpfAlpha, 8, {0xFF, 0, 0, 0}, 0, 61},
        {kDdpfAlpha | kDdpfFourCC, 8, {}, four("DXT1"), 65},
        {kDdpfBumpDuDv | kDdpfFourCC, 16, {0xFF, 0xFF00, 0, 0}, four("DXT1"), 51},
        {0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 0, 0},
    };
    for (const Case& c : cases) {
        // The order differs from that of Case: the FourCC comes before the bit count. All of these
        // are 32-bit numbers, so a swap would compile without complaint.
        const DdsPixelFormat format{c.flags,    c.fourCC,   c.bits,    c.masks[0],
                                    c.masks[1], c.masks[2], c.masks[3]};
        const std::optional<gpu::Format> mapped = DdsFormatFromPixelFormat(format);
        // An empty result is compared as 0, the number of DXGI_FORMAT_UNKNOWN.
        EXPECT_EQ(mapped ? static_cast<std::uint32_t>(*mapped) : 0u, c.expected)
            << std::hex << "flags " << c.flags << " bits " << std::dec << c.bits << " fourCC " << c.fourCC;
    }
}

TEST(DdsFormat, SizesOnePixelOfEveryFormatFamily) {
    // For block formats this is the block size spread over 16 texels: BC1 has 8 bytes, 64 / 16 = 4
    // bits. NV12 has 8 bits of luma and 4 of chroma, 12 together. Numbers without a known size
    // give 0, and so does 130, although DdsSurfaceSize below can size it.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0},    {1, 128},  {2, 128},  {6, 96},   {10, 64},  {16, 64},  {20, 64},
        {24, 32},  {28, 32},  {41, 32},  {45, 32},  {49, 16},  {56, 16},  {61, 8},
        {65, 8},   {66, 1},   {67, 32},  {68, 32},  {71, 4},   {74, 8},   {77, 8},
        {80, 4},   {83, 8},   {85, 16},  {87, 32},  {95, 8},   {98, 8},   {100, 32},
        {102, 64}, {103, 12}, {104, 24}, {105, 24}, {106, 12}, {107, 32}, {108, 64},
        {110, 12}, {113, 8},  {114, 16}, {115, 16}, {116, 0},  {130, 0},  {0xFFFFFFFF, 0},
    };
    for (const auto& [format, bits] : cases) {
        EXPECT_EQ(DdsBitsPerPixel(static_cast<gpu::Format>(format)), bits) << format;
    }
}

TEST(DdsFormat, SizesSurfacesOfEveryLayout) {
    struct Case {
        std::uint32_t format;
        std::uint32_t width;
        std::uint32_t height;
        gpu::Result code;
        // 64 bits wide, because the largest accepted case below does not fit into 32.
        std::uint64_t rowBytes;
        std::uint64_t surfaceBytes;
    };
    // NV12 at 4 x 4 has 4 rows of luma and 2 of chroma, 6 * 4 = 24 bytes. The surface of 16384 x
    // 16384 x 16 bytes is exactly 2^32 and is accepted here; it is LayoutDdsData that refuses it,
    // as the rule table above shows. The edge of 0xFFFFFFFF gives about 2^68 bytes, too many even
    // for 64 bits.
    const Case cases[] = {
        {71, 5, 9, gpu::kOk, 16, 48}, // BC1: 2 x 3 blocks of 8 bytes
        {80, 1, 1, gpu::kOk, 8, 8},   // BC4: one block
        {81, 0, 4, gpu::kOk, 0, 0},   // no width, no blocks
        {98, 4, 0, gpu::kOk, 16, 0},  // no height, no block rows
        {74, 8, 8, gpu::kOk, 32, 64}, // BC2
        {96, 2, 2, gpu::kOk, 16, 16}, // BC6H: one block
        {99, 2048, 2048, gpu::kOk, 8192, 4194304},
        {68, 3, 2, gpu::kOk, 8, 16},   // R8G8_B8G8: pairs of pixels in 4 bytes
        {107, 4, 3, gpu::kOk, 8, 24},  // YUY2
        {108, 3, 2, gpu::kOk, 16, 32}, // Y210
        {110, 8, 3, gpu::kOk, 8, 48},  // NV11: two planes of rows
        {103, 4, 4, gpu::kOk, 4, 24},  // NV12: luma plus half-size chroma
        {103, 4, 3, gpu::kInvalidArg, 0, 0},
        {106, 2, 2, gpu::kOk, 2, 6},  // 420_OPAQUE
        {104, 4, 2, gpu::kOk, 8, 24}, // P010
        {105, 3, 5, gpu::kInvalidArg, 0, 0},
        {130, 4, 3, gpu::kOk, 4, 18}, // P208 at any height
        {28, 3, 5, gpu::kOk, 12, 60}, // 32 bits per pixel
        {66, 9, 2, gpu::kOk, 2, 4},   // one bit per pixel, rounded up to bytes
        {2, 16384, 16384, gpu::kOk, 262144, 4294967296},
        {0, 4, 4, gpu::kInvalidArg, 0, 0},
        {200, 4, 4, gpu::kInvalidArg, 0, 0},
        {2, 0xFFFFFFFF, 0xFFFFFFFF, gpu::kArithmeticOverflow, 0, 0},
    };
    for (const Case& c : cases) {
        DdsSurfaceBytes size;
        EXPECT_EQ(DdsSurfaceSize(c.width, c.height, static_cast<gpu::Format>(c.format), size), c.code)
            << c.format;
        // Sizes are compared on success only; the zeros in the failing rows merely fill the
        // fields.
        if (c.code == gpu::kOk) {
            EXPECT_EQ(size.rowBytes, c.rowBytes) << c.format;
            EXPECT_EQ(size.surfaceBytes, c.surfaceBytes) << c.format;
        }
    }
}

} // namespace

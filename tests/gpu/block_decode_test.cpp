// Our block decoder against the driver's own decode of the same blocks on the headless context,
// plus hand-made blocks whose colours are known.
#include "support/headless_fixture.h"

#include "gpu/bc_decode.h"
#include "gpu/gl/gl_driver_decode.h"
#include "gpu/gl/gl_formats.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using gpu::Format;
using Blocks = std::vector<std::uint8_t>;

unsigned BlockSize(Format format) { return gpu::BlockBytes(format); }

std::uint32_t NextRandom(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

Blocks RandomBlocks(Format format, std::size_t count, std::uint32_t seed,
                    const std::function<void(std::uint8_t*)>& shape = {}) {
    Blocks blocks(count * BlockSize(format));
    for (std::uint8_t& byte : blocks) {
        byte = static_cast<std::uint8_t>(NextRandom(seed) >> 11);
    }
    for (std::size_t b = 0; shape && b < count; ++b) {
        shape(blocks.data() + b * BlockSize(format));
    }
    return blocks;
}

std::string Hex(const std::uint8_t* bytes, unsigned count) {
    std::string text;
    char digits[4];
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

class BlockDecode : public gpu_test::HeadlessTest {
protected:
    // Decodes `blocks` (a `width` x `height` image) both ways and expects the same bytes; on a
    // mismatch, names the first differing texel and its block.
    void ExpectMatchesDriver(Format format, const Blocks& blocks, std::uint32_t width, std::uint32_t height) {
        const unsigned texelBytes = gpu::DecodedTexelBytes(format);
        ASSERT_NE(texelBytes, 0u);
        std::vector<std::uint8_t> ours(static_cast<std::size_t>(width) * height * texelBytes);
        ASSERT_TRUE(gpu::DecodeBlocks(format, blocks.data(), blocks.size(), width, height, ours.data()));
        const std::vector<std::uint8_t> driver =
            gpu::DecodeBlocksWithDriver(gpu::TextureFormatOf(format), blocks.data(), blocks.size(), width, height);
        ASSERT_EQ(driver.size(), ours.size());
        const std::uint32_t blocksWide = (width + 3) / 4;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (ours[i] != driver[i]) {
                const std::size_t texel = i / texelBytes;
                const std::size_t x = texel % width;
                const std::size_t y = texel / width;
                const std::size_t block = (y / 4) * blocksWide + x / 4;
                FAIL() << "texel (" << x << ", " << y << ") channel " << i % texelBytes << ": ours "
                       << int{ours[i]} << ", driver " << int{driver[i]} << "; block "
                       << Hex(blocks.data() + block * BlockSize(format), BlockSize(format));
            }
        }
    }
};

// Random blocks of every format we decode, on an image whose sides are not multiples of four too.
TEST_F(BlockDecode, RandomBlocksOfEveryFormatMatchTheDriver) {
    const Format formats[] = {Format::BC1_UNorm, Format::BC1_UNorm_SRGB, Format::BC2_UNorm, Format::BC2_UNorm_SRGB,
                              Format::BC3_UNorm, Format::BC3_UNorm_SRGB, Format::BC4_UNorm, Format::BC4_SNorm,
                              Format::BC5_UNorm, Format::BC5_SNorm,      Format::BC6H_UF16, Format::BC6H_SF16,
                              Format::BC7_UNorm, Format::BC7_UNorm_SRGB};
    const struct {
        std::uint32_t width, height;
    } sizes[] = {{128, 128}, {13, 7}, {1, 1}};
    std::uint32_t seed = 0x1234567u;
    for (Format format : formats) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << ", " << size.width << " x "
                                            << size.height);
            const std::size_t count = static_cast<std::size_t>((size.width + 3) / 4) * ((size.height + 3) / 4);
            ExpectMatchesDriver(format, RandomBlocks(format, count, ++seed), size.width, size.height);
        }
    }
}

// Every BC7 mode with random fields (all partitions, rotations and index selections come up), and
// the reserved encoding with no mode bit.
TEST_F(BlockDecode, EveryBc7ModeMatchesTheDriver) {
    for (unsigned mode = 0; mode <= 8; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const Blocks blocks = RandomBlocks(Format::BC7_UNorm, 64 * 64, 77u + mode, [mode](std::uint8_t* block) {
            const unsigned modeMask = mode == 8 ? 0xFFu : (2u << mode) - 1;
            block[0] = static_cast<std::uint8_t>((block[0] & ~modeMask) | (mode == 8 ? 0u : 1u << mode));
        });
        ExpectMatchesDriver(Format::BC7_UNorm, blocks, 256, 256);
    }
}

// Every BC6H mode (and a reserved one) with random fields, unsigned and signed.
TEST_F(BlockDecode, EveryBc6ModeMatchesTheDriver) {
    const unsigned modes[] = {0, 1, 2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19};
    for (Format format : {Format::BC6H_UF16, Format::BC6H_SF16}) {
        for (unsigned mode : modes) {
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << ", mode " << mode);
            const Blocks blocks = RandomBlocks(format, 32 * 32, 500u + mode, [mode](std::uint8_t* block) {
                const unsigned modeMask = mode < 2 ? 3u : 31u;
                block[0] = static_cast<std::uint8_t>((block[0] & ~modeMask) | mode);
            });
            ExpectMatchesDriver(format, blocks, 128, 128);
        }
    }
}

// BC1 blocks with the first colour greater (four colours) and not greater (three colours and
// transparent black; equal colours included); BC2 and BC3 always take four colours.
TEST_F(BlockDecode, ColourModesOfBc1Bc2Bc3MatchTheDriver) {
    const struct {
        Format format;
        unsigned colourOffset;
    } formats[] = {{Format::BC1_UNorm, 0}, {Format::BC2_UNorm, 8}, {Format::BC3_UNorm, 8}};
    for (const auto& entry : formats) {
        for (int order = 0; order < 3; ++order) {
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(entry.format) << ", order " << order);
            const unsigned offset = entry.colourOffset;
            const Blocks blocks = RandomBlocks(entry.format, 1024, 99u + static_cast<unsigned>(order),
                                               [offset, order](std::uint8_t* block) {
                std::uint8_t* c = block + offset;
                const unsigned c0 = static_cast<unsigned>(c[0] | c[1] << 8);
                unsigned c1 = static_cast<unsigned>(c[2] | c[3] << 8);
                if (order == 2) {
                    c1 = c0;
                } else if ((order == 0) != (c0 > c1)) {
                    std::swap(c[0], c[2]);
                    std::swap(c[1], c[3]);
                    return;
                }
                c[2] = static_cast<std::uint8_t>(c1);
                c[3] = static_cast<std::uint8_t>(c1 >> 8);
            });
            ExpectMatchesDriver(entry.format, blocks, 128, 128);
        }
    }
}

// Writes fields into a 128-bit block from its least significant bit up.
class BitWriter {
public:
    void Put(unsigned value, unsigned bits) {
        for (unsigned i = 0; i < bits; ++i, ++m_position) {
            m_block[m_position / 8] = static_cast<std::uint8_t>(m_block[m_position / 8] | ((value >> i) & 1u) << (m_position % 8));
        }
    }
    const std::array<std::uint8_t, 16>& Block() const { return m_block; }

private:
    std::array<std::uint8_t, 16> m_block{};
    unsigned m_position = 0;
};

using Rgba = std::array<int, 4>;

// A texel's channels: bytes, signed bytes, or the bits of half floats (BC6H).
Rgba DecodedTexel(Format format, const std::uint8_t* block, unsigned texel) {
    std::array<std::uint8_t, 128> texels{};
    EXPECT_TRUE(gpu::DecodeBlocks(format, block, BlockSize(format), 4, 4, texels.data()));
    const unsigned bytes = gpu::DecodedTexelBytes(format);
    const bool isSigned = format == Format::BC4_SNorm || format == Format::BC5_SNorm;
    Rgba result{-1, -1, -1, -1};
    for (unsigned ch = 0; ch < bytes && ch < 4; ++ch) {
        const std::uint8_t* at = texels.data() + texel * bytes + (bytes == 8 ? 2 * ch : ch);
        result[ch] = bytes == 8 ? at[0] | at[1] << 8 : isSigned ? static_cast<std::int8_t>(at[0]) : at[0];
    }
    return result;
}

TEST(BlockDecodeKnownColours, HandMadeBlocksGiveTheirColours) {
    // BC1, red over blue: indices 0 1 2 3 in the first row. The thirds are 85/256 and 170/256 of the
    // way, rounded down, as the driver interpolates; the halfway colour rounds up.
    const std::uint8_t fourColours[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    // BC1, blue then red (first not greater): the halfway colour and transparent black.
    const std::uint8_t threeColours[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    // BC2: alpha nibbles 0, 8, 15 over an all-white colour block.
    const std::uint8_t bc2[16] = {0x80, 0x0F, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // BC4, 200 then 100 with codes 0 1; 10 then 20 with codes 6 7 (the fixed 0 and 255).
    const std::uint8_t bc4High[8] = {200, 100, 0x08, 0, 0, 0, 0, 0};
    const std::uint8_t bc4Low[8] = {10, 20, 0x3E, 0, 0, 0, 0, 0};
    // BC4 signed, -128 then 127: -128 means -1 as -127 does.
    const std::uint8_t bc4Signed[8] = {0x80, 0x7F, 0x08, 0, 0, 0, 0, 0};
    // BC5: red ramp 50..60 and green ramp 250..240, code 1 in texel 0 of each.
    const std::uint8_t bc5[16] = {50, 60, 1, 0, 0, 0, 0, 0, 250, 240, 0, 0, 0, 0, 0, 0};

    // BC7 mode 6: end point 0 = (127, 0, 64, 127) with p-bit 1 = (255, 1, 129, 255), end point 1
    // = 0 with p-bit 0; every index 0 but texel 5's, 15.
    BitWriter mode6;
    mode6.Put(1u << 6, 7);
    for (unsigned value : {127u, 0u, 0u, 0u, 64u, 0u, 127u, 0u}) {
        mode6.Put(value, 7);
    }
    mode6.Put(1, 1);
    mode6.Put(0, 1);
    for (unsigned texel = 0; texel < 16; ++texel) {
        mode6.Put(texel == 5 ? 15u : 0u, texel == 0 ? 3u : 4u);
    }
    // BC7 mode 5 with rotation 1 (alpha and red swap): colour (127, 0, 0) = (255, 0, 0), alpha 17.
    BitWriter mode5;
    mode5.Put(1u << 5, 6);
    mode5.Put(1, 2);
    for (unsigned value : {127u, 127u, 0u, 0u, 0u, 0u, 17u, 17u}) {
        mode5.Put(value, value == 17u ? 8u : 7u);
    }

    // BC6H mode 3 (one subset, 10-bit end points), index 0 everywhere. Unsigned: red at the top
    // (the largest finite half), green 0, blue 512 (halfway through the bit patterns). Signed: red
    // 511 and green -512, the largest finite half and its negative.
    BitWriter bc6Unsigned;
    bc6Unsigned.Put(3, 5);
    bc6Unsigned.Put(1023, 10);
    bc6Unsigned.Put(0, 10);
    bc6Unsigned.Put(512, 10);
    BitWriter bc6Signed;
    bc6Signed.Put(3, 5);
    bc6Signed.Put(511, 10);
    bc6Signed.Put(512, 10);

    const struct {
        const char* name;
        Format format;
        const std::uint8_t* block;
        unsigned texel;
        Rgba expected;
    } cases[] = {
        {"BC1 first colour", Format::BC1_UNorm, fourColours, 0, {255, 0, 0, 255}},
        {"BC1 second colour", Format::BC1_UNorm, fourColours, 1, {0, 0, 255, 255}},
        {"BC1 two thirds", Format::BC1_UNorm, fourColours, 2, {170, 0, 84, 255}},
        {"BC1 one third", Format::BC1_UNorm, fourColours, 3, {85, 0, 169, 255}},
        {"BC1 halfway", Format::BC1_UNorm, threeColours, 2, {128, 0, 128, 255}},
        {"BC1 transparent black", Format::BC1_UNorm, threeColours, 3, {0, 0, 0, 0}},
        {"BC2 alpha 0", Format::BC2_UNorm, bc2, 0, {255, 255, 255, 0}},
        {"BC2 alpha 8", Format::BC2_UNorm, bc2, 1, {255, 255, 255, 136}},
        {"BC2 alpha 15", Format::BC2_UNorm, bc2, 2, {255, 255, 255, 255}},
        {"BC4 first", Format::BC4_UNorm, bc4High, 0, {200, -1, -1, -1}},
        {"BC4 second", Format::BC4_UNorm, bc4High, 1, {100, -1, -1, -1}},
        {"BC4 fixed zero", Format::BC4_UNorm, bc4Low, 0, {0, -1, -1, -1}},
        {"BC4 fixed one", Format::BC4_UNorm, bc4Low, 1, {255, -1, -1, -1}},
        {"BC4 signed minus one", Format::BC4_SNorm, bc4Signed, 0, {-127, -1, -1, -1}},
        {"BC4 signed one", Format::BC4_SNorm, bc4Signed, 1, {127, -1, -1, -1}},
        {"BC5 both channels", Format::BC5_UNorm, bc5, 0, {60, 250, -1, -1}},
        {"BC6H unsigned", Format::BC6H_UF16, bc6Unsigned.Block().data(), 7, {0x7BFF, 0, 0x3E0F, 0x3C00}},
        {"BC6H signed", Format::BC6H_SF16, bc6Signed.Block().data(), 7, {0x7BFF, 0xFBFF, 0, 0x3C00}},
        {"BC7 mode 6 end point 0", Format::BC7_UNorm, mode6.Block().data(), 0, {255, 1, 129, 255}},
        {"BC7 mode 6 end point 1", Format::BC7_UNorm, mode6.Block().data(), 5, {0, 0, 0, 0}},
        {"BC7 mode 5 rotated", Format::BC7_UNorm, mode5.Block().data(), 9, {17, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodedTexel(c.format, c.block, c.texel), c.expected) << c.name;
    }
}

TEST(BlockDecodeKnownColours, RefusesWhatItCannotDecode) {
    std::array<std::uint8_t, 128> texels{};
    const std::array<std::uint8_t, 16> block{};
    EXPECT_FALSE(gpu::CanDecodeBlocks(Format::R8G8B8A8_UNorm));
    EXPECT_FALSE(gpu::DecodeBlocks(Format::R8G8B8A8_UNorm, block.data(), block.size(), 4, 4, texels.data()));
    // Too few bytes for a 8 x 4 image of BC7 blocks.
    EXPECT_FALSE(gpu::DecodeBlocks(Format::BC7_UNorm, block.data(), block.size(), 8, 4, texels.data()));
}

} // namespace

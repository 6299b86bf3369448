// The per-mode BC7 decoder against the plain field-by-field one it replaced: every mode with each
// value of its first field (partition, or rotation and index selection) and random other bits,
// the reserved encoding, and every block of the demo's own sky cube.
#include "gpu/bc7_decode.h"
#include "gpu/bc7_reference_decoder.h"
#include "pictures/generated_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Block = std::array<std::uint8_t, 16>;

std::uint32_t NextRandom(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

std::string Hex(const std::uint8_t* bytes) {
    std::string text;
    char digits[4];
    for (unsigned i = 0; i < 16; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// Sets `count` bits of `block` from bit `first` up to `value`.
void PutBits(Block& block, unsigned first, unsigned count, unsigned value) {
    for (unsigned i = 0; i < count; ++i) {
        const unsigned bit = first + i;
        const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
        block[bit / 8] = static_cast<std::uint8_t>(((value >> i) & 1u) != 0 ? block[bit / 8] | mask
                                                                             : block[bit / 8] & ~mask);
    }
}

// Expects both decoders to give the same 64 bytes; a failure names the block.
::testing::AssertionResult SameAsReference(const std::uint8_t* block) {
    std::array<std::uint8_t, 64> fast{};
    std::array<std::uint8_t, 64> reference{};
    fast.fill(0xA5); // bytes a decoder forgets to write show up
    gpu::DecodeBc7Block(block, fast.data(), 16);
    gpu_test::DecodeBc7BlockReference(block, reference.data());
    for (unsigned i = 0; i < 64; ++i) {
        if (fast[i] != reference[i]) {
            return ::testing::AssertionFailure() << "block " << Hex(block) << ": texel " << i / 4 << " channel "
                                                 << i % 4 << " is " << int{fast[i]} << ", the reference gives "
                                                 << int{reference[i]};
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Bc7Decode, EveryModeAndFirstFieldMatchesTheReference) {
    // The first field after the mode bits: the partition, or rotation and index selection.
    const struct {
        unsigned mode;
        unsigned fieldBits;
    } modes[] = {{0, 4}, {1, 6}, {2, 6}, {3, 6}, {4, 3}, {5, 2}, {6, 0}, {7, 6}};
    std::uint32_t seed = 0x2545F491u;
    for (const auto& mode : modes) {
        for (unsigned field = 0; field < (1u << mode.fieldBits); ++field) {
            for (int sample = 0; sample < 64; ++sample) {
                Block block;
                for (std::uint8_t& byte : block) {
                    byte = static_cast<std::uint8_t>(NextRandom(seed) >> 7);
                }
                PutBits(block, 0, mode.mode + 1, 1u << mode.mode);
                PutBits(block, mode.mode + 1, mode.fieldBits, field);
                ASSERT_TRUE(SameAsReference(block.data())) << "mode " << mode.mode << ", field " << field;
            }
        }
    }
}

TEST(Bc7Decode, EdgeBlocksMatchTheReference) {
    std::vector<Block> blocks;
    Block zeros{};
    blocks.push_back(zeros); // reserved: no mode bit
    Block reserved;
    reserved.fill(0xFF);
    reserved[0] = 0;
    blocks.push_back(reserved); // reserved with every other bit set
    for (unsigned mode = 0; mode < 8; ++mode) {
        Block ones;
        ones.fill(0xFF);
        PutBits(ones, 0, mode + 1, 1u << mode);
        blocks.push_back(ones); // every endpoint, low bit and index at its maximum
        Block low{};
        PutBits(low, 0, mode + 1, 1u << mode);
        blocks.push_back(low); // every field zero
    }
    for (const Block& block : blocks) {
        EXPECT_TRUE(SameAsReference(block.data()));
    }
}

// The shipped cube map: 148 bytes of headers, then only BC7 blocks.
TEST(Bc7Decode, EveryBlockOfTheSkyCubeMatchesTheReference) {
    const std::vector<std::uint8_t> file = pictures_test::ReadBuildFile("dat/skybox03.dds");
    ASSERT_GT(file.size(), 148u) << "the generated sky cube is missing";
    ASSERT_EQ((file.size() - 148) % 16, 0u);
    for (std::size_t at = 148; at < file.size(); at += 16) {
        ASSERT_TRUE(SameAsReference(file.data() + at)) << "at byte " << at;
    }
}

} // namespace

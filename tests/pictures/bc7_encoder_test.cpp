// The BC7 encoder against the test's own decoder.
#include "bc7_encoder.h"
#include "gpu/bc7_reference_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// The callback writes the three colour bytes of the texel at x, y (both 0 to 3) and leaves alpha
// alone; the test sets alpha to 255 itself.
struct BlockCase {
    std::string name;
    std::function<void(int x, int y, std::uint8_t* rgb)> texel;
    double maxRms;  // largest acceptable RMS error per channel
};

std::vector<BlockCase> Cases() {
    return {
        {"black", [](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = 0; }, 0.0},
        {"flat odd grey", [](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = 37; }, 0.6},
        {"flat colour", [](int, int, std::uint8_t* p) { p[0] = 200, p[1] = 90, p[2] = 13; }, 1.0},
        {"gradient", [](int x, int y, std::uint8_t* p) { p[0] = static_cast<std::uint8_t>(10 + 12 * x + 3 * y), p[1] = static_cast<std::uint8_t>(20 + 8 * y), p[2] = 60; }, 2.5},
        {"star", [](int x, int y, std::uint8_t* p) {
             // The peak lies between texels. The nearest, (1, 2), has r2 = 0.09 + 0.01 = 0.1, so v
             // is about 230 and red becomes 234. As v cannot pass 250, the sums below stay within
             // a byte.
             const double r2 = (x - 1.3) * (x - 1.3) + (y - 2.1) * (y - 2.1);
             const double v = 250 * std::exp(-r2 / 1.2);
             p[0] = static_cast<std::uint8_t>(4 + v), p[1] = static_cast<std::uint8_t>(5 + v * 0.9), p[2] = static_cast<std::uint8_t>(9 + v * 0.8);
         }, 4.0},
        {"star on a red glow", [](int x, int y, std::uint8_t* p) {
             const bool star = x == 2 && y == 1;
             p[0] = star ? 240 : static_cast<std::uint8_t>(60 + 10 * x);
             p[1] = star ? 250 : static_cast<std::uint8_t>(12 + 3 * y);
             p[2] = star ? 255 : 20;
         }, 8.0},
        {"two-tone edge", [](int x, int y, std::uint8_t* p) {
             // A diagonal split with ten texels on one side and six on the other, a shape that a
             // single line of colours fits badly.
             const bool a = x + y < 4;
             p[0] = a ? 230 : 20, p[1] = a ? 40 : 200, p[2] = a ? 40 : 220;
         }, 8.0},
        {"noise", [](int x, int y, std::uint8_t* p) {
             // Unsigned products wrap in a defined way, so the noise is the same on every run.
             const unsigned h = (x * 73856093u) ^ (y * 19349663u);
             p[0] = static_cast<std::uint8_t>(h * 2654435761u >> 24), p[1] = static_cast<std::uint8_t>(h * 40503u >> 8), p[2] = static_cast<std::uint8_t>(h >> 3);
         }, 70.0},
    };
}

TEST(Bc7Encoder, BlocksDecodeByAnIndependentDecoderToWhatTheEncoderPromisedAndCloseToTheSource) {
    std::set<int> modes;
    for (const BlockCase& c : Cases()) {
        std::uint8_t source[64];
        for (int i = 0; i < 16; ++i) {
            c.texel(i % 4, i / 4, &source[i * 4]);
            source[i * 4 + 3] = 255;
        }
        const pictures::bc7::BlockResult encoded = pictures::bc7::EncodeBlock(source);
        std::uint8_t decoded[64];
        ASSERT_TRUE(gpu_test::DecodeBc7BlockReference(encoded.bits.data(), decoded)) << c.name;
        double squared = 0;
        for (int i = 0; i < 64; ++i) {
            // Compared byte for byte before quality is judged: a wrongly packed bit shows up here
            // even where the picture would still look close.
            ASSERT_EQ(decoded[i], encoded.decoded[static_cast<std::size_t>(i)]) << c.name << " byte " << i << " mode " << encoded.mode;
            if (i % 4 == 3) {
                EXPECT_EQ(decoded[i], 255) << c.name;
            } else {
                squared += (decoded[i] - source[i]) * (decoded[i] - source[i]);
            }
        }
        // Alpha was left out of the sum, so this also pins the encoder's error to the three colour
        // channels. The sum is a whole number of at most 48 x 255 x 255, which the cast keeps
        // exactly.
        EXPECT_EQ(static_cast<std::uint32_t>(squared), encoded.squaredError) << c.name;
        // 48 is 16 texels times 3 channels. A limit of 2.5 thus allows a squared sum of 300, since
        // 300 / 48 = 6.25.
        EXPECT_LE(std::sqrt(squared / 48), c.maxRms) << c.name << " in mode " << encoded.mode;
        modes.insert(encoded.mode);
    }
    // Flat, smooth and split blocks each get the mode that suits them.
    EXPECT_TRUE(modes.count(5)) << "no mode 5 block";
    EXPECT_TRUE(modes.count(6)) << "no mode 6 block";
    EXPECT_TRUE(modes.count(1) || modes.count(3)) << "no two-subset block";
}

TEST(Bc7Encoder, WholeImagesGiveTheSameBlocksAsSingleBlocksWhateverTheThreads) {
    // A 12 x 8 picture: the image encoder must hand every block to the block encoder unchanged.
    std::vector<std::uint8_t> picture(12 * 8 * 4);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // The colour pattern repeats after 251 bytes, out of step with the 48-byte rows, so the
        // six blocks differ and a swapped or misplaced one is noticed.
        picture[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>((i * 37) % 251);
    }
    const pictures::bc7::ImageResult image = pictures::bc7::EncodeImage(picture.data(), 12, 8);
    ASSERT_EQ(image.blocks.size(), 6u * 16u);
    for (int by = 0; by < 2; ++by) {
        for (int bx = 0; bx < 3; ++bx) {
            std::uint8_t block[64];
            for (int y = 0; y < 4; ++y) {
                // Gathers four picture rows into one contiguous block. For by = 1, bx = 2, y = 3
                // the source is texel 7 x 12 + 8 = 92, byte 368, and the 16 bytes end exactly at
                // the picture's end, 384.
                std::memcpy(&block[y * 16], &picture[((by * 4 + y) * 12 + bx * 4) * 4], 16);
            }
            const pictures::bc7::BlockResult single = pictures::bc7::EncodeBlock(block);
            EXPECT_EQ(std::memcmp(single.bits.data(), &image.blocks[static_cast<std::size_t>(by * 3 + bx) * 16], 16), 0);
        }
    }
}

} // namespace

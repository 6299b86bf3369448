// The BC7 encoder against the test's own decoder.
#include "bc7_encoder.h"
#include "deflated_size.h"
#include "gpu/bc7_reference_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The block as decoded by the test's own decoder must be what the encoder promised, and the
// error it reports must be the block's true error against the source.
void ExpectHonestBlock(const pictures::bc7::BlockResult& block, const std::uint8_t* source, const std::string& what) {
    std::uint8_t decoded[64];
    ASSERT_TRUE(gpu_test::DecodeBc7BlockReference(block.bits.data(), decoded)) << what;
    std::uint32_t squared = 0;
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(decoded[i], block.decoded[static_cast<std::size_t>(i)]) << what << " byte " << i;
        if (i % 4 != 3) {
            squared += static_cast<std::uint32_t>((decoded[i] - source[i]) * (decoded[i] - source[i]));
        }
    }
    EXPECT_EQ(squared, block.squaredError) << what;
}

TEST(Bc7Encoder, ABlockTakesOverAnEarlierBlocksEndPointsOrIndicesInEveryMode) {
    // References of each mode the encoder makes, each followed by a similar block (its texels a
    // little brighter and shifted by one texel) that takes over the reference's parts.
    std::set<int> modes;
    for (const BlockCase& c : Cases()) {
        std::uint8_t first[64], second[64];
        for (int i = 0; i < 16; ++i) {
            c.texel(i % 4, i / 4, &first[i * 4]);
            c.texel((i + 1) % 4, i / 4, &second[i * 4]);
            for (int k = 0; k < 3; ++k) {
                second[i * 4 + k] = static_cast<std::uint8_t>(std::min(255, second[i * 4 + k] + 6));
            }
            first[i * 4 + 3] = second[i * 4 + 3] = 255;
        }
        const pictures::bc7::BlockResult reference = pictures::bc7::EncodeBlock(first);
        const std::string name = c.name + " (mode " + std::to_string(reference.mode) + ")";
        modes.insert(reference.mode);

        const pictures::bc7::BlockResult withEnds = pictures::bc7::EncodeWithEndPointsOf(reference, second);
        ExpectHonestBlock(withEnds, second, name + " with its end points");
        EXPECT_EQ(withEnds.mode, reference.mode) << name;
        // The same bytes for mode, partition and end points: what deflate finds again.
        EXPECT_EQ(std::memcmp(withEnds.parts.endPoints, reference.parts.endPoints, sizeof(reference.parts.endPoints)), 0) << name;
        EXPECT_EQ(std::memcmp(withEnds.parts.pBits, reference.parts.pBits, sizeof(reference.parts.pBits)), 0) << name;
        EXPECT_EQ(withEnds.parts.partition, reference.parts.partition) << name;
        // The reference's own indices are among those the new indices were chosen from.
        pictures::bc7::BlockResult copied = reference;
        std::uint32_t copiedError = 0;
        for (int i = 0; i < 64; ++i) {
            if (i % 4 != 3) {
                copiedError += static_cast<std::uint32_t>((copied.decoded[static_cast<std::size_t>(i)] - second[i]) *
                                                          (copied.decoded[static_cast<std::size_t>(i)] - second[i]));
            }
        }
        EXPECT_LE(withEnds.squaredError, copiedError) << name;

        const pictures::bc7::BlockResult withIndices = pictures::bc7::EncodeWithIndicesOf(reference, second);
        ExpectHonestBlock(withIndices, second, name + " with its indices");
        EXPECT_EQ(withIndices.mode, reference.mode) << name;
        EXPECT_EQ(withIndices.parts.index, reference.parts.index) << name;
        EXPECT_EQ(withIndices.parts.partition, reference.parts.partition) << name;
    }
    EXPECT_TRUE(modes.count(5) && modes.count(6) && (modes.count(1) || modes.count(3))) << "a mode was not tried";
}

// A dark sky in miniature: a faint diagonal gradient stepping through a few 8-bit levels, and a
// few stars of different sizes.
std::vector<std::uint8_t> DarkSky(int width, int height) {
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height * 4);
    const double stars[4][3] = {{20.3, 17.6, 1.0}, {70.8, 40.2, 0.6}, {101.5, 90.5, 1.8}, {33.1, 110.4, 0.8}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double v = 11.0 + 5.0 * (x + y) / (width + height);
            for (const auto& star : stars) {
                const double r2 = (x - star[0]) * (x - star[0]) + (y - star[1]) * (y - star[1]);
                v += 230.0 * std::exp(-r2 / (2 * star[2] * star[2]));
            }
            std::uint8_t* p = &picture[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::min(255.0, v + 0.5));
            p[1] = static_cast<std::uint8_t>(std::min(255.0, v * 1.05 + 0.5));
            p[2] = static_cast<std::uint8_t>(std::min(255.0, v * 1.3 + 0.5));
            p[3] = 255;
        }
    }
    return picture;
}

std::array<std::uint8_t, 64> BlockOf(const std::vector<std::uint8_t>& picture, int width, int bx, int by) {
    std::array<std::uint8_t, 64> block{};
    for (int y = 0; y < 4; ++y) {
        std::memcpy(&block[static_cast<std::size_t>(y) * 16], &picture[((static_cast<std::size_t>(by) * 4 + y) * width + bx * 4) * 4], 16);
    }
    return block;
}

TEST(Bc7Encoder, WeighingBlocksByTheirBytesShrinksADarkSkyWithinTheErrorItAllows) {
    const int size = 128;
    const std::vector<std::uint8_t> sky = DarkSky(size, size);
    const pictures::bc7::ImageResult closest = pictures::bc7::EncodeImage(sky.data(), size, size);
    pictures::bc7::RateOptions rate;
    rate.errorPerBit = 2.5;
    const pictures::bc7::ImageResult weighed = pictures::bc7::EncodeImage(sky.data(), size, size, rate);

    EXPECT_GT(weighed.blocksReused, 0u);
    EXPECT_LT(pictures::DeflatedSize(weighed.blocks), pictures::DeflatedSize(closest.blocks) * 3 / 4);
    std::uint64_t squared = 0;
    for (int by = 0; by < size / 4; ++by) {
        for (int bx = 0; bx < size / 4; ++bx) {
            const std::array<std::uint8_t, 64> source = BlockOf(sky, size, bx, by);
            const pictures::bc7::BlockResult alone = pictures::bc7::EncodeBlock(source.data());
            std::uint8_t decoded[64];
            ASSERT_TRUE(gpu_test::DecodeBc7BlockReference(&weighed.blocks[(static_cast<std::size_t>(by) * (size / 4) + bx) * 16], decoded));
            int worst = 0, worstAlone = 0;
            for (int i = 0; i < 64; ++i) {
                if (i % 4 == 3) {
                    continue;
                }
                const int x = bx * 4 + (i / 4) % 4, y = by * 4 + i / 16;
                ASSERT_EQ(decoded[i], weighed.decoded[(static_cast<std::size_t>(y) * size + x) * 4 + static_cast<std::size_t>(i % 4)]);
                worst = std::max(worst, std::abs(decoded[i] - source[static_cast<std::size_t>(i)]));
                worstAlone = std::max(worstAlone, std::abs(alone.decoded[static_cast<std::size_t>(i)] - source[static_cast<std::size_t>(i)]));
                squared += static_cast<std::uint64_t>((decoded[i] - source[static_cast<std::size_t>(i)]) * (decoded[i] - source[static_cast<std::size_t>(i)]));
            }
            EXPECT_LE(worst, worstAlone + rate.maxExtraError) << "block " << bx << "," << by;
        }
    }
    EXPECT_EQ(squared, weighed.squaredError);
    EXPECT_GT(weighed.squaredError, closest.squaredError);
}

// Each channel's shift of a block's mean from the source's, in sixteenths of a level.
std::array<int, 3> ChannelShifts(const std::uint8_t* decoded, const std::array<std::uint8_t, 64>& source) {
    std::array<int, 3> shifts{};
    for (int i = 0; i < 16; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            shifts[c] += decoded[static_cast<std::size_t>(i) * 4 + c] - source[static_cast<std::size_t>(i) * 4 + c];
        }
    }
    return shifts;
}

// The worst of a block's per-channel shifts of its mean from the source's, and of their spread,
// in sixteenths of a level.
int MeanShiftOf(const std::uint8_t* decoded, const std::array<std::uint8_t, 64>& source) {
    const std::array<int, 3> shifts = ChannelShifts(decoded, source);
    const int highest = std::max({shifts[0], shifts[1], shifts[2]});
    const int lowest = std::min({shifts[0], shifts[1], shifts[2]});
    return std::max({std::abs(highest), std::abs(lowest), highest - lowest});
}

TEST(Bc7Encoder, BlocksTakenOverKeepTheirMeanAndColourWithinTheShiftAllowed) {
    // A heavy weight across a dark gradient: without a limit, blocks taken over step their level
    // and their tint well beyond the source's; with one, no block shifts further than the limit
    // or than its closest encoding does.
    const int size = 128;
    const std::vector<std::uint8_t> sky = DarkSky(size, size);
    struct Case {
        int maxMeanShift;
        bool limited;
    };
    for (const Case& c : {Case{16 * 255, false}, Case{24, true}, Case{8, true}}) {
        pictures::bc7::RateOptions rate;
        rate.errorPerBit = 12;
        rate.maxMeanShift = c.maxMeanShift;
        const pictures::bc7::ImageResult weighed = pictures::bc7::EncodeImage(sky.data(), size, size, rate);
        int worstBeyond = 0;
        for (int by = 0; by < size / 4; ++by) {
            for (int bx = 0; bx < size / 4; ++bx) {
                const std::array<std::uint8_t, 64> source = BlockOf(sky, size, bx, by);
                std::uint8_t decoded[64];
                ASSERT_TRUE(gpu_test::DecodeBc7BlockReference(&weighed.blocks[(static_cast<std::size_t>(by) * (size / 4) + bx) * 16], decoded));
                const int alone = MeanShiftOf(pictures::bc7::EncodeBlock(source.data()).decoded.data(), source);
                worstBeyond = std::max(worstBeyond, MeanShiftOf(decoded, source) - std::max(alone, 24));
                if (c.limited) {
                    EXPECT_LE(MeanShiftOf(decoded, source), std::max(alone, c.maxMeanShift))
                        << "limit " << c.maxMeanShift << ", block " << bx << "," << by;
                }
            }
        }
        if (!c.limited) {
            EXPECT_GT(worstBeyond, 0) << "the picture does not call for the limit";
        }
    }
}

TEST(Bc7Encoder, NeighbouringBlocksTakenOverShiftTheirMeansAlikeWithinTheStepAllowed) {
    // Within the shift allowed, rows of blocks taken over end on different sides of a dark
    // gradient and part along straight edges; with a step limit, no block's shift differs from
    // its left or upper neighbour's by more than the limit, or than its closest encoding's does.
    const int size = 128;
    const int blocks = size / 4;
    const std::vector<std::uint8_t> sky = DarkSky(size, size);
    struct Case {
        int maxShiftStep;
        bool limited;
    };
    for (const Case& c : {Case{16 * 255, false}, Case{16, true}, Case{8, true}}) {
        pictures::bc7::RateOptions rate;
        rate.errorPerBit = 12;
        rate.maxMeanShift = 24;
        rate.maxShiftStep = c.maxShiftStep;
        const pictures::bc7::ImageResult weighed = pictures::bc7::EncodeImage(sky.data(), size, size, rate);
        std::vector<std::array<int, 3>> shifts(static_cast<std::size_t>(blocks * blocks));
        for (int by = 0; by < blocks; ++by) {
            for (int bx = 0; bx < blocks; ++bx) {
                const std::array<std::uint8_t, 64> source = BlockOf(sky, size, bx, by);
                std::uint8_t decoded[64];
                ASSERT_TRUE(gpu_test::DecodeBc7BlockReference(&weighed.blocks[(static_cast<std::size_t>(by) * blocks + bx) * 16], decoded));
                shifts[static_cast<std::size_t>(by * blocks + bx)] = ChannelShifts(decoded, source);
            }
        }
        int worstStep = 0;
        for (int by = 0; by < blocks; ++by) {
            for (int bx = 0; bx < blocks; ++bx) {
                const std::array<std::uint8_t, 64> source = BlockOf(sky, size, bx, by);
                const std::array<int, 3> alone = ChannelShifts(pictures::bc7::EncodeBlock(source.data()).decoded.data(), source);
                const std::array<int, 3>& chosen = shifts[static_cast<std::size_t>(by * blocks + bx)];
                // Bands of 16 block rows are encoded apart: a band's first row has no upper neighbour.
                int step = 0, aloneStep = 0;
                for (int n = 0; n < 2; ++n) {  // the left neighbour, then the upper one
                    const bool present = n == 0 ? bx > 0 : by % 16 != 0;
                    if (!present) {
                        continue;
                    }
                    const std::array<int, 3>& neighbour = shifts[static_cast<std::size_t>(n == 0 ? by * blocks + bx - 1 : (by - 1) * blocks + bx)];
                    for (std::size_t ch = 0; ch < 3; ++ch) {
                        step = std::max(step, std::abs(chosen[ch] - neighbour[ch]));
                        aloneStep = std::max(aloneStep, std::abs(alone[ch] - neighbour[ch]));
                    }
                }
                worstStep = std::max(worstStep, step - std::max(aloneStep, 16));
                if (c.limited) {
                    EXPECT_LE(step, std::max(aloneStep, c.maxShiftStep)) << "limit " << c.maxShiftStep << ", block " << bx << "," << by;
                }
            }
        }
        if (!c.limited) {
            EXPECT_GT(worstStep, 0) << "the picture does not call for the limit";
        }
    }
}

TEST(Bc7Encoder, WeighedBandsAreEncodedApartAndEdgesCanKeepTheirClosestBlocks) {
    // Bands of 16 block rows: the top band of a picture is encoded as if it were the whole
    // picture, so no thread's result depends on another's.
    const int size = 128;
    const std::vector<std::uint8_t> sky = DarkSky(size, size);
    pictures::bc7::RateOptions rate;
    rate.errorPerBit = 2.5;
    const pictures::bc7::ImageResult whole = pictures::bc7::EncodeImage(sky.data(), size, size, rate);
    const pictures::bc7::ImageResult top = pictures::bc7::EncodeImage(sky.data(), size, 64, rate);
    ASSERT_EQ(top.blocks.size(), whole.blocks.size() / 2);
    EXPECT_EQ(std::memcmp(top.blocks.data(), whole.blocks.data(), top.blocks.size()), 0);

    rate.closestAtEdges = true;
    const pictures::bc7::ImageResult edged = pictures::bc7::EncodeImage(sky.data(), size, size, rate);
    int inner = 0, innerDiffering = 0;
    for (int by = 0; by < size / 4; ++by) {
        for (int bx = 0; bx < size / 4; ++bx) {
            const std::array<std::uint8_t, 64> source = BlockOf(sky, size, bx, by);
            const bool edge = bx == 0 || by == 0 || bx == size / 4 - 1 || by == size / 4 - 1;
            const bool closest = std::memcmp(pictures::bc7::EncodeBlock(source.data()).bits.data(),
                                             &edged.blocks[(static_cast<std::size_t>(by) * (size / 4) + bx) * 16], 16) == 0;
            if (edge) {
                EXPECT_TRUE(closest) << "edge block " << bx << "," << by;
            } else {
                ++inner;
                innerDiffering += !closest;
            }
        }
    }
    EXPECT_GT(innerDiffering, inner / 4) << "the blocks inside were not weighed";
}

// The longest run, along a row of blocks, of horizontal block edges across which the decoded
// picture steps by at least a level more than its source does, all in the same direction.
int LongestStreak(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& decoded, int size) {
    const int blocks = size / 4;
    auto mean = [&](const std::vector<std::uint8_t>& picture, int bx, int by, int c) {
        int sum = 0;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                sum += picture[((static_cast<std::size_t>(by) * 4 + y) * size + bx * 4 + x) * 4 + static_cast<std::size_t>(c)];
            }
        }
        return sum;  // sixteenths of a level
    };
    int longest = 0;
    for (int by = 1; by < blocks; ++by) {
        for (int c = 0; c < 3; ++c) {
            int run = 0, direction = 0;
            for (int bx = 0; bx < blocks; ++bx) {
                const int added = (mean(decoded, bx, by, c) - mean(decoded, bx, by - 1, c)) -
                                  (mean(source, bx, by, c) - mean(source, bx, by - 1, c));
                const int sign = added >= 16 ? 1 : (added <= -16 ? -1 : 0);
                run = sign != 0 && sign == direction ? run + 1 : (sign != 0 ? 1 : 0);
                direction = sign;
                longest = std::max(longest, run);
            }
        }
    }
    return longest;
}

TEST(Bc7Encoder, BlocksTakenOverAcrossADarkGradientStepWithItNotInStreaks) {
    // A gradient of a few levels, nearly level along the rows. Blocks that may stand in for a
    // neighbour a level brighter or darker run on along a row until their shift is used up, and
    // the rows end their runs in different places: straight horizontal steps the source has not.
    // Kept under a level, and offered the flat colour of their source, they step where the
    // source does.
    const int size = 128;
    std::vector<std::uint8_t> sky(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double v = 10.0 + 3.0 * x / size + 6.0 * y / size + 0.8 * std::sin(x * 0.07 + y * 0.05);
            std::uint8_t* p = &sky[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(v + 0.5);
            p[1] = static_cast<std::uint8_t>(v * 1.05 + 0.5);
            p[2] = static_cast<std::uint8_t>(v * 1.3 + 0.5);
            p[3] = 255;
        }
    }
    struct Case {
        int maxMeanShift;
        bool offerFlatBlocks;
        bool streaks;
    };
    std::size_t withoutFlat = 0, withFlat = 0;
    for (const Case& c : {Case{24, false, true}, Case{24, true, true}, Case{12, false, false}, Case{12, true, false}}) {
        pictures::bc7::RateOptions rate;
        rate.errorPerBit = 12;
        rate.maxMeanShift = c.maxMeanShift;
        rate.maxShiftStep = 16;
        rate.maxAddedPattern = 8;
        rate.offerFlatBlocks = c.offerFlatBlocks;
        const pictures::bc7::ImageResult weighed = pictures::bc7::EncodeImage(sky.data(), size, size, rate);
        const int longest = LongestStreak(sky, weighed.decoded, size);
        const std::string name = "shift " + std::to_string(c.maxMeanShift) + (c.offerFlatBlocks ? ", flat blocks" : "");
        if (c.streaks) {
            EXPECT_GE(longest, 6) << name << ": the picture does not call for the tighter shift";
        } else {
            EXPECT_LE(longest, 2) << name;
        }
        if (c.maxMeanShift == 12) {
            (c.offerFlatBlocks ? withFlat : withoutFlat) = pictures::DeflatedSize(weighed.blocks);
        }
    }
    // Under the tighter shift, the flat colours are what keeps the gradient small.
    EXPECT_LT(withFlat, withoutFlat * 4 / 5);
}

} // namespace

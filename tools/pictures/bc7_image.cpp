// Whole pictures to BC7, optionally choosing each block by what deflate will make of it.
#include "bc7_encoder.h"

#include "parallel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pictures::bc7 {

namespace {

constexpr int kBandRows = 16;         // block rows encoded in order by one thread
constexpr int kRecentBlocks = 48;     // distinct earlier blocks offered whole for reuse
constexpr int kPartSources = 16;      // of the neighbours and recent blocks, those offering parts
constexpr int kWindowBlocks = 2040;   // deflate looks 32 KiB back: 2048 blocks, less a margin

// What deflate spends, roughly: a run of three or more bytes found again costs one match (length
// and distance codes with their extra bits), any other byte a literal. BC7 bits that are not
// repeated look random, so a literal costs about a whole byte.
constexpr double kMatchBits = 20;
constexpr double kLiteralBits = 8;
constexpr double kRunBits = 2;  // a block equal to the two before it only lengthens their match

double BitsAgainst(const std::array<std::uint8_t, 16>& bits, const std::array<std::uint8_t, 16>& earlier) {
    double total = 0;
    int i = 0;
    while (i < 16) {
        int run = 0;
        while (i + run < 16 && bits[static_cast<std::size_t>(i + run)] == earlier[static_cast<std::size_t>(i + run)]) {
            ++run;
        }
        if (run >= 3) {
            total += kMatchBits;
            i += run;
        } else {
            total += kLiteralBits * std::max(1, run);
            i += std::max(1, run);
        }
    }
    return total;
}

struct Source {
    std::uint8_t rgba[64];
};

int MaxChannelError(const BlockResult& block, const Source& source) {
    int worst = 0;
    for (int i = 0; i < 64; ++i) {
        if (i % 4 != 3) {
            worst = std::max(worst, std::abs(block.decoded[static_cast<std::size_t>(i)] - source.rgba[i]));
        }
    }
    return worst;
}

// How much more a block varies within itself than the source does, each with its own mean set
// aside, in sixteenths of a level. Choosing a flat block for a gradient only steps its level, as
// any 8-bit gradient steps; a block with a pattern the source does not have, taken over block
// after block, would show as a grid.
int AddedPattern(const BlockResult& block, const Source& source) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
        int blockSum = 0, sourceSum = 0;
        for (int i = 0; i < 16; ++i) {
            blockSum += block.decoded[static_cast<std::size_t>(i * 4 + c)];
            sourceSum += source.rgba[i * 4 + c];
        }
        int blockSwing = 0, sourceSwing = 0;
        for (int i = 0; i < 16; ++i) {
            blockSwing = std::max(blockSwing, std::abs(16 * block.decoded[static_cast<std::size_t>(i * 4 + c)] - blockSum));
            sourceSwing = std::max(sourceSwing, std::abs(16 * source.rgba[i * 4 + c] - sourceSum));
        }
        worst = std::max(worst, blockSwing - sourceSwing);
    }
    return worst;
}

// Each channel's shift of the block's mean from the source's, in sixteenths of a level.
void MeanShifts(const BlockResult& block, const Source& source, int shifts[3]) {
    for (int c = 0; c < 3; ++c) {
        shifts[c] = 0;
        for (int i = 0; i < 16; ++i) {
            shifts[c] += block.decoded[static_cast<std::size_t>(i * 4 + c)] - source.rgba[i * 4 + c];
        }
    }
}

// How far the block's mean ends from the source's, in sixteenths of a level: the worst channel,
// or the spread between the channels' shifts, whichever is more. Blocks taken over across a
// smooth, dark gradient step their level where the gradient has moved on; a small shift keeps
// those steps near the size of the 8-bit steps the source has anyway, and the channels moving
// together keep the steps from tinting, which in the dark shows long before a step in brightness.
int MeanShift(const BlockResult& block, const Source& source) {
    int shifts[3];
    MeanShifts(block, source, shifts);
    const int highest = std::max({shifts[0], shifts[1], shifts[2]});
    const int lowest = std::min({shifts[0], shifts[1], shifts[2]});
    return std::max({std::abs(highest), std::abs(lowest), highest - lowest});
}

// The largest difference, in any channel, between a block's mean shift and its neighbours'.
int ShiftStep(const int shifts[3], const BlockResult* left, const BlockResult* up) {
    int worst = 0;
    for (const BlockResult* n : {left, up}) {
        if (n) {
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(shifts[c] - n->meanShift[c]));
            }
        }
    }
    return worst;
}

std::uint32_t SquaredError(const BlockResult& block, const Source& source) {
    std::uint32_t total = 0;
    for (int i = 0; i < 64; ++i) {
        if (i % 4 != 3) {
            const int d = block.decoded[static_cast<std::size_t>(i)] - source.rgba[i];
            total += static_cast<std::uint32_t>(d * d);
        }
    }
    return total;
}

// The block as one colour, its source's mean rounded in each channel. Across a smooth gradient
// flat blocks of a few colours repeat again and again, and where the source's level steps they
// step with it, so the steps follow the source's own contours instead of running on along a row.
BlockResult FlatBlockOf(const Source& source) {
    std::uint8_t flat[64];
    for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int i = 0; i < 16; ++i) {
            sum += source.rgba[i * 4 + c];
        }
        for (int i = 0; i < 16; ++i) {
            flat[i * 4 + c] = static_cast<std::uint8_t>((sum + 8) / 16);
        }
    }
    for (int i = 0; i < 16; ++i) {
        flat[i * 4 + 3] = 255;
    }
    BlockResult block = EncodeBlock(flat);
    block.squaredError = SquaredError(block, source);
    return block;
}

struct Earlier {
    BlockResult block;
    long position;
};

// Chooses the blocks of one band of rows, left to right and top to bottom, each among its closest
// encoding and encodings that repeat what came just before it.
class BandEncoder {
public:
    BandEncoder(const RateOptions& options, int blocksWide) : m_options(options), m_blocksWide(blocksWide) {}

    BlockResult Choose(const Source& source, int bx, long position, const std::vector<BlockResult>& above, bool haveAbove,
                       const std::vector<BlockResult>& row, bool atEdge, int& reuseKind) {
        BlockResult best = EncodeBlock(source.rgba);
        MeanShifts(best, source, best.meanShift);
        reuseKind = 0;
        if (m_options.errorPerBit <= 0) {
            return best;
        }
        if (atEdge && m_options.closestAtEdges) {
            Remember(best, position);
            return best;
        }
        const int errorLimit = MaxChannelError(best, source) + m_options.maxExtraError;
        const int patternLimit = std::max(AddedPattern(best, source), m_options.maxAddedPattern);
        const int shiftLimit = std::max(MeanShift(best, source), m_options.maxMeanShift);
        const BlockResult* left = bx > 0 ? &row[static_cast<std::size_t>(bx - 1)] : nullptr;
        const BlockResult* leftOfLeft = bx > 1 ? &row[static_cast<std::size_t>(bx - 2)] : nullptr;
        const BlockResult* up = haveAbove ? &above[static_cast<std::size_t>(bx)] : nullptr;
        const int stepLimit = std::max(ShiftStep(best.meanShift, left, up), m_options.maxShiftStep);

        auto bits = [&](const BlockResult& candidate, const BlockResult* from) {
            if (left && leftOfLeft && candidate.bits == left->bits && left->bits == leftOfLeft->bits) {
                return kRunBits;
            }
            double cheapest = 16 * kLiteralBits;
            for (const BlockResult* earlier : {from, left, up}) {
                if (earlier) {
                    cheapest = std::min(cheapest, BitsAgainst(candidate.bits, earlier->bits));
                }
            }
            return cheapest;
        };
        double bestCost = best.squaredError + m_options.errorPerBit * bits(best, nullptr);

        auto consider = [&](const BlockResult& candidate, const BlockResult* from, int kind) {
            const double cost = candidate.squaredError + m_options.errorPerBit * bits(candidate, from);
            if (cost >= bestCost || MaxChannelError(candidate, source) > errorLimit || AddedPattern(candidate, source) > patternLimit ||
                MeanShift(candidate, source) > shiftLimit) {
                return;
            }
            int shifts[3];
            MeanShifts(candidate, source, shifts);
            if (ShiftStep(shifts, left, up) > stepLimit) {
                return;
            }
            bestCost = cost;
            best = candidate;
            std::copy(shifts, shifts + 3, best.meanShift);
            reuseKind = kind;
        };

        if (m_options.offerFlatBlocks) {
            consider(FlatBlockOf(source), nullptr, 0);
        }
        std::vector<const BlockResult*> references;
        for (const BlockResult* r : {left, up, haveAbove && bx > 0 ? &above[static_cast<std::size_t>(bx - 1)] : nullptr,
                                     haveAbove && bx + 1 < m_blocksWide ? &above[static_cast<std::size_t>(bx + 1)] : nullptr}) {
            if (r) {
                references.push_back(r);
            }
        }
        for (const Earlier& e : m_recent) {
            if (position - e.position <= kWindowBlocks) {
                references.push_back(&e.block);
            }
        }
        for (std::size_t k = 0; k < references.size(); ++k) {
            const BlockResult& reference = *references[k];
            bool seen = false;
            for (std::size_t j = 0; j < k && !seen; ++j) {
                seen = references[j]->bits == reference.bits;
            }
            if (seen) {
                continue;
            }
            BlockResult copy = reference;
            copy.squaredError = SquaredError(copy, source);
            consider(copy, &reference, 1);
            // Refitting costs far more than comparing; the nearest and latest blocks are the
            // likeliest to share end points or indices with this one.
            if (k < kPartSources) {
                consider(EncodeWithEndPointsOf(reference, source.rgba), &reference, 2);
                consider(EncodeWithIndicesOf(reference, source.rgba), &reference, 2);
            }
        }
        Remember(best, position);
        return best;
    }

private:
    void Remember(const BlockResult& block, long position) {
        auto same = std::find_if(m_recent.begin(), m_recent.end(), [&](const Earlier& e) { return e.block.bits == block.bits; });
        if (same != m_recent.end()) {
            m_recent.erase(same);
        } else if (m_recent.size() == kRecentBlocks) {
            m_recent.pop_back();
        }
        m_recent.insert(m_recent.begin(), Earlier{block, position});
    }

    const RateOptions& m_options;
    int m_blocksWide;
    std::vector<Earlier> m_recent;
};

} // namespace

ImageResult EncodeImage(const std::uint8_t* rgba, int width, int height, const RateOptions& options) {
    const int blocksWide = std::max(1, (width + 3) / 4);
    const int blocksHigh = std::max(1, (height + 3) / 4);
    const int bands = (blocksHigh + kBandRows - 1) / kBandRows;
    ImageResult result;
    result.blocks.resize(static_cast<std::size_t>(blocksWide) * blocksHigh * 16);
    result.decoded.resize(static_cast<std::size_t>(width) * height * 4);
    struct BandTotals {
        std::uint64_t squaredError = 0, blocksReused = 0, partsReused = 0;
        std::array<std::uint64_t, 8> modes{};
    };
    std::vector<BandTotals> totals(static_cast<std::size_t>(bands));

    ParallelFor(static_cast<std::size_t>(bands), [&](std::size_t band) {
        BandEncoder encoder(options, blocksWide);
        BandTotals& sums = totals[band];
        std::vector<BlockResult> above(static_cast<std::size_t>(blocksWide)), row(static_cast<std::size_t>(blocksWide));
        const int firstRow = static_cast<int>(band) * kBandRows;
        const int lastRow = std::min(blocksHigh, firstRow + kBandRows);
        for (int by = firstRow; by < lastRow; ++by) {
            for (int bx = 0; bx < blocksWide; ++bx) {
                Source source;
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 4; ++x) {
                        const int sx = std::min(width - 1, bx * 4 + x);
                        const int sy = std::min(height - 1, by * 4 + y);
                        std::memcpy(&source.rgba[(y * 4 + x) * 4], &rgba[(static_cast<std::size_t>(sy) * width + sx) * 4], 4);
                    }
                }
                int reuseKind = 0;
                const long position = static_cast<long>(by) * blocksWide + bx;
                const bool atEdge = bx == 0 || by == 0 || bx == blocksWide - 1 || by == blocksHigh - 1;
                const BlockResult encoded = encoder.Choose(source, bx, position, above, by > firstRow, row, atEdge, reuseKind);
                row[static_cast<std::size_t>(bx)] = encoded;
                sums.blocksReused += reuseKind == 1;
                sums.partsReused += reuseKind == 2;
                std::memcpy(&result.blocks[static_cast<std::size_t>(position) * 16], encoded.bits.data(), 16);
                ++sums.modes[static_cast<std::size_t>(encoded.mode)];
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 4; ++x) {
                        const int dx = bx * 4 + x;
                        const int dy = by * 4 + y;
                        if (dx >= width || dy >= height) {
                            continue;
                        }
                        const std::uint8_t* src = &rgba[(static_cast<std::size_t>(dy) * width + dx) * 4];
                        const std::uint8_t* dec = &encoded.decoded[static_cast<std::size_t>((y * 4 + x) * 4)];
                        std::memcpy(&result.decoded[(static_cast<std::size_t>(dy) * width + dx) * 4], dec, 4);
                        for (int c = 0; c < 3; ++c) {
                            const int d = src[c] - dec[c];
                            sums.squaredError += static_cast<std::uint64_t>(d * d);
                        }
                    }
                }
            }
            above.swap(row);
        }
    });
    for (const BandTotals& sums : totals) {
        result.squaredError += sums.squaredError;
        result.blocksReused += sums.blocksReused;
        result.partsReused += sums.partsReused;
        for (std::size_t m = 0; m < 8; ++m) {
            result.modeCounts[m] += sums.modes[m];
        }
    }
    return result;
}

} // namespace pictures::bc7

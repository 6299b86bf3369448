/*
 * Encodes 4x4 RGBA blocks as 16-byte BC7 blocks, using modes 1, 3, 5 and 6 and treating each block
 * as opaque. EncodeBlock fits quantised colour lines (SubsetFit) to the texels, tries the modes in
 * turn and keeps the one with the least squared error; a pack function then writes the bits and
 * also fills in the decoded pixels and the parts. The last two functions take those parts from an
 * earlier result and encode other pixels with either its end points or its indices held fixed.
 * Whatever the route, the anchor texel's index must have a clear top bit before packing, because
 * that bit is not stored.
 */
#include "bc7_encoder.h"

#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pictures::bc7 {

// Bit i of a mask is the subset of texel i. 0xCCCC, for example, puts texels 2, 3, 6, 7, 10, 11,
// 14 and 15 in subset 1. Bit 0 is clear in every mask, so texel 0 is always in subset 0 and serves
// as its anchor.
const std::uint16_t kTwoSubsetPartitions[64] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80, 0xE800, 0xFFE8,
    0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310, 0x3100, 0x8CCE, 0x088C, 0x3110,
    0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA, 0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696,
    0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC, 0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720,
    0xC936, 0x936C, 0x39C6, 0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22,
};

// Anchor texel of subset 1 for each partition; it has to be a member of that subset. Partition 17
// has mask 0x008E (texels 1, 2, 3 and 7) and anchor 2.
const std::uint8_t kTwoSubsetAnchors[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2,  8, 2,  2, 8,
    8,  15, 2,  8,  2,  2,  8,  8,  2,  2,  15, 15, 6,  8,  2,  8,  15, 15, 2, 8,  2, 2,
    2,  15, 15, 6,  6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2, 15,
};

namespace {

// Weights of the second end point in 64ths. Each table is symmetric: entries i and top - i add up
// to 64 (21 + 43, 9 + 55), which is what lets FixAnchor mirror indices without changing a colour.
const int kWeights2[4] = {0, 21, 43, 64};
const int kWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
const int kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

const int* WeightsFor(int indexBits) {
    return indexBits == 2 ? kWeights2 : (indexBits == 3 ? kWeights3 : kWeights4);
}

// Adding 32 rounds to nearest before the division by 64. Weights 0 and 64 give e0 and e1 exactly;
// Interpolate(0, 255, 21) is 5387 >> 6 = 84.
int Interpolate(int e0, int e1, int weight) { return ((64 - weight) * e0 + weight * e1 + 32) >> 6; }

// Shared means one p-bit for both ends of a subset, Unique one for each end.
enum class PBits { None, Shared, Unique };

struct ModeShape {
    // Stored bits per channel, not counting the p-bit.
    int colourBits;
    PBits pbits;
    int indexBits;
};

constexpr ModeShape kMode1{6, PBits::Shared, 3};
constexpr ModeShape kMode3{7, PBits::Unique, 2};
constexpr ModeShape kMode5{7, PBits::None, 2};
constexpr ModeShape kMode6{7, PBits::Unique, 4};

// Expands a quantised end-point channel (with its p-bit when the mode has one) to 8 bits the way
// the decoder does: the bits are shifted to the top and their top bits repeated below.
int Unquantise(int q, int p, const ModeShape& shape) {
    // Mode 1 with q = 33 and p = 1: v becomes 67 in 7 bits, shifts to 134, and its top bit
    // repeated below gives 135. In mode 6 the p-bit already makes 8 bits, so nothing is repeated.
    int v = q;
    int bits = shape.colourBits;
    if (shape.pbits != PBits::None) {
        v = (v << 1) | p;
        ++bits;
    }
    v <<= 8 - bits;
    return v | (v >> bits);
}

// Nearest quantised value for an 8-bit target, given the p-bit.
int Quantise(double value, int p, const ModeShape& shape) {
    const int levels = 1 << shape.colourBits;
    int best = 0;
    double bestError = std::numeric_limits<double>::max();
    // Start at the rounded guess and look at its neighbours; the expansion is monotonic.
    const int guess = static_cast<int>(value / 255.0 * (levels - 1) + 0.5);
    // The range is cut to 0..levels - 1 so that the result fits its bit field. The p-bit shifts
    // the expanded values, so the plain rounded guess need not be the nearest one. On a tie the
    // lower q stays.
    for (int q = std::max(0, guess - 2); q <= std::min(levels - 1, guess + 2); ++q) {
        const double e = std::fabs(Unquantise(q, p, shape) - value);
        if (e < bestError) {
            bestError = e;
            best = q;
        }
    }
    return best;
}

// Colour only, without alpha; int channels let differences go negative.
struct Pixel {
    int c[3];
};

struct SubsetFit {
    int q[2][3] = {};  // quantised end points
    int p[2] = {};     // their p-bits
    // Addressed by texel number in the block, not by position in the subset, and filled only for
    // the subset's own texels.
    std::uint8_t index[16] = {};
    // Starts at the maximum so that the first trial replaces it.
    std::uint32_t error = std::numeric_limits<std::uint32_t>::max();
};

// Assigns every texel of the subset its nearest palette entry for the given end points; returns
// the squared error.
std::uint32_t AssignIndices(const Pixel* px, const int* members, int count, const ModeShape& shape, const int q[2][3],
                            const int p[2], std::uint8_t* index, int anchor = -1) {
    const int levels = 1 << shape.indexBits;
    const int* weights = WeightsFor(shape.indexBits);
    // Room for the largest case, the 16 entries of a 4-bit index; smaller shapes fill only the
    // first levels entries.
    int palette[16][3];
    for (int c = 0; c < 3; ++c) {
        const int e0 = Unquantise(q[0][c], p[0], shape);
        const int e1 = Unquantise(q[1][c], p[1], shape);
        for (int i = 0; i < levels; ++i) {
            palette[i][c] = Interpolate(e0, e1, weights[i]);
        }
    }
    std::uint32_t total = 0;
    for (int m = 0; m < count; ++m) {
        const Pixel& pixel = px[members[m]];
        int best = 0;
        int bestError = std::numeric_limits<int>::max();
        // The anchor texel stores its index without the top bit.
        const int usable = members[m] == anchor ? levels / 2 : levels;
        // The default anchor of -1 matches no texel, so a free fit searches the whole palette and
        // leaves the anchor to FixAnchor. With a real anchor the search stops halfway: for 3-bit
        // indices it may use only 0 to 3.
        for (int i = 0; i < usable; ++i) {
            const int dr = pixel.c[0] - palette[i][0];
            const int dg = pixel.c[1] - palette[i][1];
            const int db = pixel.c[2] - palette[i][2];
            const int e = dr * dr + dg * dg + db * db;
            // The strict comparison gives a tie to the lower index.
            if (e < bestError) {
                bestError = e;
                best = i;
            }
        }
        index[members[m]] = static_cast<std::uint8_t>(best);
        total += static_cast<std::uint32_t>(bestError);
    }
    return total;
}

// Quantises float end points under every allowed p-bit choice and keeps the best.
void TryEndPoints(const Pixel* px, const int* members, int count, const ModeShape& shape, const double e0[3],
                  const double e1[3], bool alphaNeedsOddEnds, SubsetFit& best) {
    // Each row is a p-bit pair for the two ends. Row 0 alone serves modes without p-bits; shared
    // p-bits add the equal pair 1, 1, and unique ones use all four combinations.
    int choices[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    int choiceCount = 1;
    if (shape.pbits == PBits::Shared) {
        choices[1][0] = choices[1][1] = 1;
        choiceCount = 2;
    } else if (shape.pbits == PBits::Unique) {
        if (alphaNeedsOddEnds) {
            // Mode 6 carries alpha in the same end points; alpha 255 needs both p-bits set.
            choices[0][0] = choices[0][1] = 1;
        } else {
            choices[1][0] = 1;
            choices[2][1] = 1;
            choices[3][0] = choices[3][1] = 1;
            choiceCount = 4;
        }
    }
    for (int k = 0; k < choiceCount; ++k) {
        SubsetFit fit;
        fit.p[0] = choices[k][0];
        fit.p[1] = choices[k][1];
        for (int c = 0; c < 3; ++c) {
            // Quantising happens inside the loop because the nearest q depends on the p-bit being
            // tried.
            fit.q[0][c] = Quantise(e0[c], fit.p[0], shape);
            fit.q[1][c] = Quantise(e1[c], fit.p[1], shape);
        }
        fit.error = AssignIndices(px, members, count, shape, fit.q, fit.p, fit.index);
        // best carries over from earlier calls, so a further try can only keep or lower the error.
        if (fit.error < best.error) {
            best = fit;
        }
    }
}

// Fits one colour line to the texels of a subset: principal axis for the first guess, then
// least-squares refinement of the end points for the chosen indices.
SubsetFit FitSubset(const Pixel* px, const int* members, int count, const ModeShape& shape, bool alphaNeedsOddEnds) {
    // count must be at least 1, as the sums are divided by it.
    double mean[3] = {0, 0, 0};
    for (int m = 0; m < count; ++m) {
        for (int c = 0; c < 3; ++c) {
            mean[c] += px[members[m]].c[c];
        }
    }
    for (double& v : mean) {
        v /= count;
    }
    // The upper triangle of the symmetric covariance matrix. It is not divided by count, since
    // scaling does not alter the direction of the axis.
    double cov[6] = {0, 0, 0, 0, 0, 0};  // rr rg rb gg gb bb
    for (int m = 0; m < count; ++m) {
        const double r = px[members[m]].c[0] - mean[0];
        const double g = px[members[m]].c[1] - mean[1];
        const double b = px[members[m]].c[2] - mean[2];
        cov[0] += r * r;
        cov[1] += r * g;
        cov[2] += r * b;
        cov[3] += g * g;
        cov[4] += g * b;
        cov[5] += b * b;
    }
    double axis[3] = {1, 1, 1};
    // Power iteration: repeated multiplication by the matrix turns the axis towards the direction
    // of greatest spread. When the product is nearly zero, as for a single colour, the loop stops
    // before dividing by it and keeps the axis it has.
    for (int iteration = 0; iteration < 6; ++iteration) {
        const double x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
        const double y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
        const double z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
        const double len = std::sqrt(x * x + y * y + z * z);
        if (len < 1e-9) {
            break;
        }
        axis[0] = x / len;
        axis[1] = y / len;
        axis[2] = z / len;
    }
    // Extent of the texels along the axis, measured from the mean, which lies at 0.
    double lo = 0, hi = 0;
    for (int m = 0; m < count; ++m) {
        double t = 0;
        for (int c = 0; c < 3; ++c) {
            t += (px[members[m]].c[c] - mean[c]) * axis[c];
        }
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    double e0[3], e1[3];
    for (int c = 0; c < 3; ++c) {
        // The ends of the line can fall outside the colour cube, so they are brought back into the
        // 8-bit range.
        e0[c] = std::clamp(mean[c] + axis[c] * lo, 0.0, 255.0);
        e1[c] = std::clamp(mean[c] + axis[c] * hi, 0.0, 255.0);
    }
    SubsetFit best;
    TryEndPoints(px, members, count, shape, e0, e1, alphaNeedsOddEnds, best);

    const int* weights = WeightsFor(shape.indexBits);
    // Each round holds the current indices fixed and solves for the end points that minimise the
    // sum of ((1 - w) * e0 + w * e1 - colour) squared. a, b and d form the 2x2 matrix of the
    // normal equations, r0 and r1 the right-hand sides for each channel. A perfect fit skips this.
    for (int round = 0; round < 2 && best.error > 0; ++round) {
        double a = 0, b = 0, d = 0, r0[3] = {0, 0, 0}, r1[3] = {0, 0, 0};
        for (int m = 0; m < count; ++m) {
            const double w = weights[best.index[members[m]]] / 64.0;
            a += (1 - w) * (1 - w);
            b += (1 - w) * w;
            d += w * w;
            for (int c = 0; c < 3; ++c) {
                r0[c] += (1 - w) * px[members[m]].c[c];
                r1[c] += w * px[members[m]].c[c];
            }
        }
        const double det = a * d - b * b;
        // If every texel has the same index, a * d equals b * b and the two ends cannot be told
        // apart. The fit found so far then stands.
        if (std::fabs(det) < 1e-6) {
            break;
        }
        for (int c = 0; c < 3; ++c) {
            e0[c] = std::clamp((d * r0[c] - b * r1[c]) / det, 0.0, 255.0);
            e1[c] = std::clamp((a * r1[c] - b * r0[c]) / det, 0.0, 255.0);
        }
        const std::uint32_t before = best.error;
        TryEndPoints(px, members, count, shape, e0, e1, alphaNeedsOddEnds, best);
        // Without a gain the indices in best are unchanged, and another round would solve the same
        // equations again.
        if (best.error >= before) {
            break;
        }
    }
    return best;
}

// The texel that stores its index without the top bit must have that bit clear: if it is set,
// swap the end points and mirror every index of the subset (the palette is symmetric).
void FixAnchor(SubsetFit& fit, const int* members, int count, int anchor, const ModeShape& shape) {
    // With 3-bit indices top is 7, so an anchor index of 0 to 3 passes. An index of 5 becomes 2
    // after the swap and names the same colour, so fit.error remains valid.
    const int top = (1 << shape.indexBits) - 1;
    if (fit.index[anchor] <= top / 2) {
        return;
    }
    for (int c = 0; c < 3; ++c) {
        std::swap(fit.q[0][c], fit.q[1][c]);
    }
    // Each p-bit belongs to its end point and must move along with it.
    std::swap(fit.p[0], fit.p[1]);
    for (int m = 0; m < count; ++m) {
        fit.index[members[m]] = static_cast<std::uint8_t>(top - fit.index[members[m]]);
    }
}

class BitWriter {
public:
    // Put only sets bits and never clears them, so the block has to start at zero. The writer
    // keeps a reference, so the array must outlive it.
    explicit BitWriter(std::array<std::uint8_t, 16>& out) : m_out(out) { m_out.fill(0); }
    void Put(int value, int bits) {
        // Lowest bit first, filling each byte from its low end. Put(1 << 6, 7) at the start writes
        // six zeros and a one, making the first byte 0x40.
        for (int i = 0; i < bits; ++i, ++m_position) {
            if ((value >> i) & 1) {
                m_out[static_cast<std::size_t>(m_position >> 3)] |= static_cast<std::uint8_t>(1u << (m_position & 7));
            }
        }
    }
    int Position() const { return m_position; }

private:
    std::array<std::uint8_t, 16>& m_out;
    int m_position = 0;
};

// Rebuilds the pixels with the same arithmetic that AssignIndices uses for its palette, so they
// agree with the recorded error.
void Decode(const SubsetFit* fits, const std::uint8_t* subsetOf, const ModeShape& shape, BlockResult& result) {
    const int* weights = WeightsFor(shape.indexBits);
    for (int i = 0; i < 16; ++i) {
        const SubsetFit& fit = fits[subsetOf[i]];
        const int index = fit.index[i];
        for (int c = 0; c < 3; ++c) {
            result.decoded[static_cast<std::size_t>(i * 4 + c)] = static_cast<std::uint8_t>(
                Interpolate(Unquantise(fit.q[0][c], fit.p[0], shape), Unquantise(fit.q[1][c], fit.p[1], shape), weights[index]));
        }
        result.decoded[static_cast<std::size_t>(i * 4 + 3)] = 255;
    }
}

// Keeps the quantised values as written into the block, for EncodeWithEndPointsOf and
// EncodeWithIndicesOf to reuse. The fits must already satisfy the anchor rule.
void KeepParts(const SubsetFit* fits, int subsets, int partition, BlockParts& parts) {
    parts.partition = partition;
    for (int s = 0; s < subsets; ++s) {
        for (int e = 0; e < 2; ++e) {
            for (int c = 0; c < 3; ++c) {
                parts.endPoints[s][e][c] = fits[s].q[e][c];
            }
            parts.pBits[s][e] = fits[s].p[e];
        }
    }
    for (int i = 0; i < 16; ++i) {
        // Two-subset blocks keep each texel's index in the fit of its own subset.
        const int s = subsets == 2 ? (kTwoSubsetPartitions[partition] >> i) & 1 : 0;
        parts.index[static_cast<std::size_t>(i)] = fits[s].index[i];
    }
}

BlockResult PackMode6(const SubsetFit& fit) {
    BlockResult r;
    BitWriter w(r.bits);
    // The mode number is the count of zeros before the first one bit. The fields must fill the
    // block exactly: 7 mode + 42 colour + 14 alpha + 2 p-bits + 63 index bits = 128.
    w.Put(1 << 6, 7);
    for (int c = 0; c < 3; ++c) {
        w.Put(fit.q[0][c], 7);
        w.Put(fit.q[1][c], 7);
    }
    // Both alpha ends are 127; with the p-bit set that expands to 127 * 2 + 1 = 255, so every
    // index decodes as opaque.
    w.Put(127, 7);
    w.Put(127, 7);
    w.Put(fit.p[0], 1);
    w.Put(fit.p[1], 1);
    for (int i = 0; i < 16; ++i) {
        // Texel 0 is the anchor and drops its top bit.
        w.Put(fit.index[i], i == 0 ? 3 : 4);
    }
    r.mode = 6;
    r.squaredError = fit.error;
    KeepParts(&fit, 1, 0, r.parts);
    const std::uint8_t subsets[16] = {};
    Decode(&fit, subsets, kMode6, r);
    return r;
}

BlockResult PackMode5(const SubsetFit& fit) {
    BlockResult r;
    BitWriter w(r.bits);
    // 6 mode + 2 rotation + 42 colour + 16 alpha + 31 colour index + 31 alpha index bits = 128.
    w.Put(1 << 5, 6);
    w.Put(0, 2);  // no channel rotation
    for (int c = 0; c < 3; ++c) {
        w.Put(fit.q[0][c], 7);
        w.Put(fit.q[1][c], 7);
    }
    // Alpha has its own 8-bit end points in this mode. Both are 255, so the all-zero alpha indices
    // written last decode as opaque.
    w.Put(255, 8);
    w.Put(255, 8);
    for (int i = 0; i < 16; ++i) {
        w.Put(fit.index[i], i == 0 ? 1 : 2);
    }
    for (int i = 0; i < 16; ++i) {
        w.Put(0, i == 0 ? 1 : 2);
    }
    r.mode = 5;
    r.squaredError = fit.error;
    KeepParts(&fit, 1, 0, r.parts);
    const std::uint8_t subsets[16] = {};
    Decode(&fit, subsets, kMode5, r);
    return r;
}

BlockResult PackTwoSubsets(int mode, int partition, const SubsetFit fits[2], const ModeShape& shape) {
    BlockResult r;
    BitWriter w(r.bits);
    // Both layouts add up to 128 bits. Mode 1: 2 + 6 + 72 colour + 2 p-bits + 46 index; mode 3: 4
    // + 6 + 84 + 4 + 30.
    w.Put(1 << mode, mode + 1);
    w.Put(partition, 6);
    // Channels are outermost: both subsets' red ends come first, then green, then blue.
    for (int c = 0; c < 3; ++c) {
        for (int s = 0; s < 2; ++s) {
            w.Put(fits[s].q[0][c], shape.colourBits);
            w.Put(fits[s].q[1][c], shape.colourBits);
        }
    }
    if (shape.pbits == PBits::Shared) {
        // With a shared p-bit p[0] equals p[1], so one of the two stands for the subset.
        w.Put(fits[0].p[0], 1);
        w.Put(fits[1].p[0], 1);
    } else {
        for (int s = 0; s < 2; ++s) {
            w.Put(fits[s].p[0], 1);
            w.Put(fits[s].p[1], 1);
        }
    }
    std::uint8_t subsetOf[16];
    for (int i = 0; i < 16; ++i) {
        subsetOf[i] = static_cast<std::uint8_t>((kTwoSubsetPartitions[partition] >> i) & 1);
    }
    const int anchor1 = kTwoSubsetAnchors[partition];
    for (int i = 0; i < 16; ++i) {
        // Each subset has one anchor, so two indices are written one bit short.
        const bool anchor = i == 0 || i == anchor1;
        w.Put(fits[subsetOf[i]].index[i], anchor ? shape.indexBits - 1 : shape.indexBits);
    }
    r.mode = mode;
    r.squaredError = fits[0].error + fits[1].error;
    KeepParts(fits, 2, partition, r.parts);
    Decode(fits, subsetOf, shape, r);
    return r;
}

// Best single colour for mode 5: both end points chosen so that palette entry 1 lands on the
// wanted value, which hits every 8-bit value (or its neighbour) exactly.
struct SolidEntry {
    std::uint8_t e0, e1, error;
};

const std::array<SolidEntry, 256>& SolidTable() {
    // Built once, on the first call, by trying all 128 * 128 end-point pairs for each value; the
    // first pair with the least error is kept. For v = 1 that is a = 0, b = 1: b expands to 2, and
    // (21 * 2 + 32) >> 6 = 1.
    static const std::array<SolidEntry, 256> table = [] {
        std::array<SolidEntry, 256> t{};
        for (int v = 0; v < 256; ++v) {
            int bestError = 1 << 30;
            for (int a = 0; a < 128; ++a) {
                for (int b = 0; b < 128; ++b) {
                    const int value = Interpolate(Unquantise(a, 0, kMode5), Unquantise(b, 0, kMode5), kWeights2[1]);
                    const int e = std::abs(value - v);
                    if (e < bestError) {
                        bestError = e;
                        t[static_cast<std::size_t>(v)] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                                          static_cast<std::uint8_t>(e)};
                    }
                }
            }
        }
        return t;
    }();
    return table;
}

// Estimated error of a two-subset split: what remains after fitting each subset's principal
// line, computed from sums without quantisation.
double EstimateSplitError(const Pixel* px, std::uint16_t mask) {
    double total = 0;
    for (int s = 0; s < 2; ++s) {
        double sum[3] = {0, 0, 0}, sq[6] = {0, 0, 0, 0, 0, 0};
        int n = 0;
        for (int i = 0; i < 16; ++i) {
            if (((mask >> i) & 1) != s) {
                continue;
            }
            const int* c = px[i].c;
            sum[0] += c[0];
            sum[1] += c[1];
            sum[2] += c[2];
            sq[0] += c[0] * c[0];
            sq[1] += c[0] * c[1];
            sq[2] += c[0] * c[2];
            sq[3] += c[1] * c[1];
            sq[4] += c[1] * c[2];
            sq[5] += c[2] * c[2];
            ++n;
        }
        if (n == 0) {
            continue;
        }
        // Covariance straight from the sums, as sum(xy) - sum(x) * sum(y) / n, which saves a
        // second pass over the texels.
        const double cov[6] = {sq[0] - sum[0] * sum[0] / n, sq[1] - sum[0] * sum[1] / n, sq[2] - sum[0] * sum[2] / n,
                               sq[3] - sum[1] * sum[1] / n, sq[4] - sum[1] * sum[2] / n, sq[5] - sum[2] * sum[2] / n};
        double axis[3] = {1, 1, 1}, lambda = 0;
        for (int iteration = 0; iteration < 4; ++iteration) {
            const double x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
            const double y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
            const double z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
            // Once the axis has unit length, the length of the product approaches the largest
            // eigenvalue, the spread along the principal line.
            lambda = std::sqrt(x * x + y * y + z * z);
            if (lambda < 1e-9) {
                break;
            }
            axis[0] = x / lambda;
            axis[1] = y / lambda;
            axis[2] = z / lambda;
        }
        // The trace is the total spread, so subtracting lambda leaves the squared distance from
        // the line. Rounding could push it slightly below zero, hence the max.
        total += std::max(0.0, cov[0] + cov[3] + cov[5] - lambda);
    }
    return total;
}

BlockResult BestTwoSubset(const Pixel* px, int mode, const ModeShape& shape, const int* partitions, int partitionCount) {
    BlockResult best;
    // The maximum lets the first partition win; after that an equal error keeps the earlier one.
    best.squaredError = std::numeric_limits<std::uint32_t>::max();
    for (int k = 0; k < partitionCount; ++k) {
        const int partition = partitions[k];
        int members[2][16];
        int counts[2] = {0, 0};
        for (int i = 0; i < 16; ++i) {
            const int s = (kTwoSubsetPartitions[partition] >> i) & 1;
            members[s][counts[s]++] = i;
        }
        SubsetFit fits[2];
        for (int s = 0; s < 2; ++s) {
            fits[s] = FitSubset(px, members[s], counts[s], shape, false);
        }
        // Both anchors are put right before packing, which would otherwise cut off a set top bit.
        // The errors compared below are not affected by it.
        FixAnchor(fits[0], members[0], counts[0], 0, shape);
        FixAnchor(fits[1], members[1], counts[1], kTwoSubsetAnchors[partition], shape);
        if (fits[0].error + fits[1].error < best.squaredError) {
            best = PackTwoSubsets(mode, partition, fits, shape);
        }
    }
    return best;
}

} // namespace

// Reads 16 texels of 4 bytes each, 64 in all, and ignores their alpha.
BlockResult EncodeBlock(const std::uint8_t* rgba) {
    Pixel px[16];
    bool solid = true;
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) {
            px[i].c[c] = rgba[i * 4 + c];
            solid = solid && px[i].c[c] == px[0].c[c];
        }
    }
    if (solid) {
        // A single colour needs no line fit: each channel looks up its own end-point pair, and all
        // texels take index 1, the palette entry the table was built for. Index 1 also satisfies
        // the mode 5 anchor rule.
        const auto& table = SolidTable();
        SubsetFit fit;
        fit.error = 0;
        for (int c = 0; c < 3; ++c) {
            const SolidEntry& e = table[static_cast<std::size_t>(px[0].c[c])];
            fit.q[0][c] = e.e0;
            fit.q[1][c] = e.e1;
            // All 16 texels miss by the same amount in this channel.
            fit.error += 16u * e.error * e.error;
        }
        std::fill(std::begin(fit.index), std::end(fit.index), std::uint8_t{1});
        return PackMode5(fit);
    }

    int all[16];
    for (int i = 0; i < 16; ++i) {
        all[i] = i;
    }
    // The flag forces both p-bits to 1, which PackMode6 relies on for its alpha.
    SubsetFit fit6 = FitSubset(px, all, 16, kMode6, true);
    FixAnchor(fit6, all, 16, 0, kMode6);
    BlockResult best = PackMode6(fit6);
    if (best.squaredError == 0) {
        return best;
    }
    SubsetFit fit5 = FitSubset(px, all, 16, kMode5, false);
    // Mode 5 has only 4 palette entries against 16, but it can reach even channel values that the
    // forced p-bits of mode 6 rule out.
    if (fit5.error < best.squaredError) {
        FixAnchor(fit5, all, 16, 0, kMode5);
        best = PackMode5(fit5);
    }

    // Worth a two-line split only when one line leaves a visible error (RMS above 2 levels).
    if (best.squaredError > 16u * 3u * 4u) {
        // Fully fitting all 64 partitions would be costly, so a cheap estimate ranks them: mode 1
        // tries the best four, mode 3 the best two.
        double estimates[64];
        int order[64];
        for (int p = 0; p < 64; ++p) {
            estimates[p] = EstimateSplitError(px, kTwoSubsetPartitions[p]);
            order[p] = p;
        }
        std::partial_sort(order, order + 4, order + 64, [&](int a, int b) {
            // Equal estimates fall back to the partition number, because partial_sort gives no
            // fixed order for ties and the output should not depend on that.
            return estimates[a] < estimates[b] || (estimates[a] == estimates[b] && a < b);
        });
        const BlockResult mode1 = BestTwoSubset(px, 1, kMode1, order, 4);
        if (mode1.squaredError < best.squaredError) {
            best = mode1;
        }
        const BlockResult mode3 = BestTwoSubset(px, 3, kMode3, order, 2);
        if (mode3.squaredError < best.squaredError) {
            best = mode3;
        }
    }
    return best;
}

namespace {

const ModeShape& ShapeOf(int mode) {
    switch (mode) {
    case 1: return kMode1;
    case 3: return kMode3;
    case 5: return kMode5;
    default: return kMode6;
    }
}

// The texels of each subset of the reference's layout, and each subset's anchor texel.
struct Layout {
    // Only the first counts[s] places of each row are filled.
    int members[2][16];
    int counts[2] = {0, 0};
    int anchors[2] = {0, 0};
    int subsets = 1;
};

Layout LayoutOf(const BlockResult& reference) {
    Layout layout;
    const bool two = reference.mode == 1 || reference.mode == 3;
    layout.subsets = two ? 2 : 1;
    for (int i = 0; i < 16; ++i) {
        const int s = two ? (kTwoSubsetPartitions[reference.parts.partition] >> i) & 1 : 0;
        layout.members[s][layout.counts[s]++] = i;
    }
    // A single subset has no second anchor; anchors[0] stays at texel 0 in both cases.
    layout.anchors[1] = two ? kTwoSubsetAnchors[reference.parts.partition] : -1;
    return layout;
}

void ReadPixels(const std::uint8_t* rgba, Pixel* px) {
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) {
            px[i].c[c] = rgba[i * 4 + c];
        }
    }
}

// Packs in the mode and partition of the reference; fits must hold two entries for a two-subset
// mode and one otherwise.
BlockResult Pack(const BlockResult& reference, const SubsetFit* fits) {
    switch (reference.mode) {
    case 5: return PackMode5(fits[0]);
    case 6: return PackMode6(fits[0]);
    default: return PackTwoSubsets(reference.mode, reference.parts.partition, fits, ShapeOf(reference.mode));
    }
}

// Squared error of a subset for fixed end points and indices.
std::uint32_t ErrorForIndices(const Pixel* px, const int* members, int count, const ModeShape& shape, const SubsetFit& fit) {
    // Unlike AssignIndices this does not look for better indices, it only measures the ones given.
    const int* weights = WeightsFor(shape.indexBits);
    std::uint32_t total = 0;
    for (int m = 0; m < count; ++m) {
        const int i = members[m];
        for (int c = 0; c < 3; ++c) {
            const int value = Interpolate(Unquantise(fit.q[0][c], fit.p[0], shape), Unquantise(fit.q[1][c], fit.p[1], shape),
                                          weights[fit.index[i]]);
            const int d = px[i].c[c] - value;
            total += static_cast<std::uint32_t>(d * d);
        }
    }
    return total;
}

} // namespace

// Keeps the mode, partition, end points and p-bits of the reference and chooses new indices for
// these pixels, so the result's error depends on how well the old colours suit them.
BlockResult EncodeWithEndPointsOf(const BlockResult& reference, const std::uint8_t* rgba) {
    Pixel px[16];
    ReadPixels(rgba, px);
    const Layout layout = LayoutOf(reference);
    const ModeShape& shape = ShapeOf(reference.mode);
    SubsetFit fits[2];
    for (int s = 0; s < layout.subsets; ++s) {
        for (int e = 0; e < 2; ++e) {
            for (int c = 0; c < 3; ++c) {
                fits[s].q[e][c] = reference.parts.endPoints[s][e][c];
            }
            fits[s].p[e] = reference.parts.pBits[s][e];
        }
        // The anchor is limited during the search because FixAnchor would swap the end points,
        // which have to stay as they are.
        fits[s].error = AssignIndices(px, layout.members[s], layout.counts[s], shape, fits[s].q, fits[s].p, fits[s].index,
                                      layout.anchors[s]);
    }
    return Pack(reference, fits);
}

// The counterpart: keeps the mode, partition, p-bits and indices of the reference and solves for
// new end points. The kept indices already obey the anchor rule, so none need mirroring.
BlockResult EncodeWithIndicesOf(const BlockResult& reference, const std::uint8_t* rgba) {
    Pixel px[16];
    ReadPixels(rgba, px);
    const Layout layout = LayoutOf(reference);
    const ModeShape& shape = ShapeOf(reference.mode);
    const int* weights = WeightsFor(shape.indexBits);
    SubsetFit fits[2];
    for (int s = 0; s < layout.subsets; ++s) {
        SubsetFit& fit = fits[s];
        const int* members = layout.members[s];
        const int count = layout.counts[s];
        fit.p[0] = reference.parts.pBits[s][0];
        fit.p[1] = reference.parts.pBits[s][1];
        double a = 0, b = 0, d = 0, r0[3] = {0, 0, 0}, r1[3] = {0, 0, 0}, mean[3] = {0, 0, 0};
        for (int m = 0; m < count; ++m) {
            const int i = members[m];
            fit.index[i] = reference.parts.index[static_cast<std::size_t>(i)];
            const double w = weights[fit.index[i]] / 64.0;
            // The same least-squares sums as in FitSubset, taken once because the indices cannot
            // change.
            a += (1 - w) * (1 - w);
            b += (1 - w) * w;
            d += w * w;
            for (int c = 0; c < 3; ++c) {
                r0[c] += (1 - w) * px[i].c[c];
                r1[c] += w * px[i].c[c];
                mean[c] += px[i].c[c] / static_cast<double>(count);
            }
        }
        const double det = a * d - b * b;
        for (int c = 0; c < 3; ++c) {
            // All texels on one palette entry: any line through their mean will do.
            const double e0 = std::fabs(det) < 1e-6 ? mean[c] : std::clamp((d * r0[c] - b * r1[c]) / det, 0.0, 255.0);
            const double e1 = std::fabs(det) < 1e-6 ? mean[c] : std::clamp((a * r1[c] - b * r0[c]) / det, 0.0, 255.0);
            // The p-bits stay those of the reference; in mode 6 they are part of alpha as well.
            fit.q[0][c] = Quantise(e0, fit.p[0], shape);
            fit.q[1][c] = Quantise(e1, fit.p[1], shape);
        }
        // Measured after quantising, so it is the error of the stored end points, not of the exact
        // solution.
        fit.error = ErrorForIndices(px, members, count, shape, fit);
    }
    return Pack(reference, fits);
}

} // namespace pictures::bc7

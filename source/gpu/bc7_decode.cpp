#include "gpu/bc7_decode.h"

#include "gpu/bptc_tables.h"

#include <bit>
#include <cstring>

namespace gpu {
namespace {

// What each of the eight modes stores, in the order of its fields.
struct Bc7Layout {
    unsigned subsets;
    unsigned partitionBits;
    unsigned rotationBits;
    unsigned selectionBits;
    unsigned colourBits;
    unsigned alphaBits;
    unsigned endpointPBits; // one low bit per endpoint
    unsigned sharedPBits;   // one low bit per subset, for both its endpoints
    unsigned indexBits;
    unsigned secondaryIndexBits;
};

constexpr Bc7Layout kLayouts[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// The block as a 128-bit number, consumed from its least significant bit up. Every field width is
// a compile-time constant, so each read is a mask and a two-word shift with no branch.
class BitStream {
public:
    explicit BitStream(const std::uint8_t* block) {
        std::memcpy(&m_low, block, 8);
        std::memcpy(&m_high, block + 8, 8);
    }
    template <unsigned kCount> std::uint32_t Take() {
        static_assert(kCount > 0 && kCount < 32);
        const auto value = static_cast<std::uint32_t>(m_low & ((1u << kCount) - 1));
        m_low = (m_low >> kCount) | (m_high << (64 - kCount));
        m_high >>= kCount;
        return value;
    }
    // The next `count` (< 64) bits, left in the stream.
    std::uint64_t Peek(unsigned count) const { return m_low & ((std::uint64_t{1} << count) - 1); }
    template <unsigned kCount> void Skip() {
        static_assert(kCount > 0 && kCount < 64);
        m_low = (m_low >> kCount) | (m_high << (64 - kCount));
        m_high >>= kCount;
    }

private:
    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
};

// The byte stores are little-endian lanes of this machine's words; the memcpy keeps that explicit.
static_assert(sizeof(std::uint32_t) == 4);

// Four channels in 16-bit lanes of one word (red lowest), so one multiply-add interpolates all of
// them: no lane can carry into the next, since (64 - w) * a + w * b + 32 stays below 2^14.
using Lanes = std::uint64_t;

constexpr Lanes kLaneMask = 0x00FF00FF00FF00FFull;

Lanes Interpolate(Lanes a, Lanes b, unsigned weight) {
    return (((64 - weight) * a + weight * b + 0x0020002000200020ull) >> 6) & kLaneMask;
}

// The four 8-bit lanes packed into RGBA bytes.
std::uint32_t Pack(Lanes lanes) {
    lanes = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<std::uint32_t>(lanes | (lanes >> 16));
}

Lanes Lane(unsigned channel, std::uint32_t value) { return Lanes{value} << (16 * channel); }

// An n-bit endpoint channel widened to 8 bits by repeating its top bits below it.
template <unsigned kBits> std::uint32_t Widen(std::uint32_t value) {
    static_assert(kBits >= 4 && kBits <= 8);
    value <<= 8 - kBits;
    return value | (value >> kBits);
}

// Inserts a zero bit at `position` of `bits`: the top bit of an anchor texel's index, which the
// block leaves out since it is always zero.
std::uint64_t InsertZero(std::uint64_t bits, unsigned position) {
    const std::uint64_t below = (std::uint64_t{1} << position) - 1;
    return ((bits & ~below) << 1) | (bits & below);
}

// Subset of every texel, two bits each (texel i at bits 2i, 2i + 1).
template <unsigned kSubsets> std::uint32_t SubsetMap(unsigned partition) {
    if constexpr (kSubsets == 1) {
        return 0;
    } else if constexpr (kSubsets == 2) {
        // Spread the one-bit map to two bits per texel.
        std::uint32_t x = bptc::kTwoSubsets[partition];
        x = (x | (x << 8)) & 0x00FF00FFu;
        x = (x | (x << 4)) & 0x0F0F0F0Fu;
        x = (x | (x << 2)) & 0x33333333u;
        x = (x | (x << 1)) & 0x55555555u;
        return x;
    } else {
        return bptc::kThreeSubsets[partition];
    }
}

// The full indices of all 16 texels, kBits each, from the block's packed indices.
template <unsigned kSubsets, unsigned kBits> std::uint64_t ExpandIndices(std::uint64_t packed, unsigned partition) {
    std::uint64_t indices = InsertZero(packed, kBits - 1);
    if constexpr (kSubsets == 2) {
        indices = InsertZero(indices, bptc::kTwoSubsetAnchor[partition] * kBits + kBits - 1);
    } else if constexpr (kSubsets == 3) {
        const unsigned second = bptc::kThreeSubsetAnchorSecond[partition];
        const unsigned third = bptc::kThreeSubsetAnchorThird[partition];
        const unsigned first = second < third ? second : third;
        const unsigned last = second < third ? third : second;
        // Lower anchor first, so the higher one's position already counts the inserted bit.
        indices = InsertZero(indices, first * kBits + kBits - 1);
        indices = InsertZero(indices, last * kBits + kBits - 1);
    }
    return indices;
}

// Endpoints of every subset as lanes, after their low bits and widening.
template <unsigned kMode> void ReadEndpoints(BitStream& bits, Lanes (&endpoints)[6]) {
    constexpr Bc7Layout m = kLayouts[kMode];
    constexpr unsigned kCount = 2 * m.subsets;
    constexpr bool kHasPBit = m.endpointPBits != 0 || m.sharedPBits != 0;
    std::uint32_t raw[kCount][4] = {};
    for (unsigned ch = 0; ch < 3; ++ch) {
        for (unsigned e = 0; e < kCount; ++e) {
            raw[e][ch] = bits.Take<m.colourBits>();
        }
    }
    if constexpr (m.alphaBits != 0) {
        for (unsigned e = 0; e < kCount; ++e) {
            raw[e][3] = bits.Take<m.alphaBits>();
        }
    }
    std::uint32_t pBits[kCount] = {};
    if constexpr (m.endpointPBits != 0) {
        for (unsigned e = 0; e < kCount; ++e) {
            pBits[e] = bits.Take<1>();
        }
    }
    if constexpr (m.sharedPBits != 0) {
        for (unsigned s = 0; s < m.subsets; ++s) {
            pBits[2 * s] = pBits[2 * s + 1] = bits.Take<1>();
        }
    }
    constexpr unsigned kP = kHasPBit ? 1 : 0;
    for (unsigned e = 0; e < kCount; ++e) {
        Lanes lanes = 0;
        for (unsigned ch = 0; ch < 3; ++ch) {
            lanes |= Lane(ch, Widen<m.colourBits + kP>((raw[e][ch] << kP) | (pBits[e] & kP)));
        }
        if constexpr (m.alphaBits != 0) {
            lanes |= Lane(3, Widen<m.alphaBits + kP>((raw[e][3] << kP) | (pBits[e] & kP)));
        } else {
            lanes |= Lane(3, 255);
        }
        endpoints[e] = lanes;
    }
}

void Store(std::uint8_t* out, std::size_t rowStride, const std::uint32_t (&texels)[16]) {
    for (unsigned row = 0; row < 4; ++row) {
        std::memcpy(out + row * rowStride, texels + 4 * row, 16);
    }
}

// Modes 0, 1, 2, 3, 6 and 7: one index per texel for all four channels, subsets by partition.
template <unsigned kMode> void DecodeOneIndexMode(BitStream bits, std::uint8_t* out, std::size_t rowStride) {
    constexpr Bc7Layout m = kLayouts[kMode];
    constexpr unsigned kBits = m.indexBits;
    bits.Skip<kMode + 1>();
    unsigned partition = 0;
    if constexpr (m.partitionBits != 0) {
        partition = bits.Take<m.partitionBits>();
    }
    Lanes endpoints[6];
    ReadEndpoints<kMode>(bits, endpoints);
    const std::uint64_t indices = ExpandIndices<m.subsets, kBits>(bits.Peek(16 * kBits - m.subsets), partition);

    const std::uint8_t* weights = bptc::WeightsFor(kBits);
    std::uint32_t palette[m.subsets << kBits];
    for (unsigned s = 0; s < m.subsets; ++s) {
        for (unsigned k = 0; k < (1u << kBits); ++k) {
            palette[(s << kBits) | k] = Pack(Interpolate(endpoints[2 * s], endpoints[2 * s + 1], weights[k]));
        }
    }
    const std::uint32_t subsets = SubsetMap<m.subsets>(partition);
    std::uint32_t texels[16];
    for (unsigned i = 0; i < 16; ++i) {
        const auto index = static_cast<unsigned>(indices >> (kBits * i)) & ((1u << kBits) - 1);
        const unsigned subset = (subsets >> (2 * i)) & 3u;
        texels[i] = palette[(subset << kBits) | index];
    }
    Store(out, rowStride, texels);
}

// Modes 4 and 5: one subset, colour and alpha with index sets of their own, and a rotation that
// swaps alpha with one colour channel after interpolation.
template <unsigned kMode> void DecodeTwoIndexMode(BitStream bits, std::uint8_t* out, std::size_t rowStride) {
    constexpr Bc7Layout m = kLayouts[kMode];
    bits.Skip<kMode + 1>();
    const unsigned rotation = bits.Take<m.rotationBits>();
    unsigned selection = 0;
    if constexpr (m.selectionBits != 0) {
        selection = bits.Take<m.selectionBits>();
    }
    Lanes endpoints[6];
    ReadEndpoints<kMode>(bits, endpoints);
    constexpr unsigned kPrimaryBits = 16 * m.indexBits - 1;
    const std::uint64_t primary = ExpandIndices<1, m.indexBits>(bits.Peek(kPrimaryBits), 0);
    bits.Skip<kPrimaryBits>();
    const std::uint64_t secondary =
        ExpandIndices<1, m.secondaryIndexBits>(bits.Peek(16 * m.secondaryIndexBits - 1), 0);

    // Swapping the endpoints' lanes swaps the interpolated channels the same way.
    const unsigned alphaLane = rotation == 0 ? 3 : rotation - 1;
    const Lanes alphaMask = Lanes{0xFFFF} << (16 * alphaLane);
    for (unsigned e = 0; e < 2; ++e) {
        const Lanes a = (endpoints[e] >> 48) & 0xFF;
        const Lanes c = (endpoints[e] >> (16 * alphaLane)) & 0xFF;
        endpoints[e] = (endpoints[e] & ~(Lanes{0xFFFF} << 48) & ~alphaMask) | (c << 48) | (a << (16 * alphaLane));
    }

    // The selection bit gives the colour the secondary set and the alpha the primary one.
    const unsigned colourBits = selection != 0 ? m.secondaryIndexBits : m.indexBits;
    const unsigned alphaBits = selection != 0 ? m.indexBits : m.secondaryIndexBits;
    const std::uint64_t colourIndices = selection != 0 ? secondary : primary;
    const std::uint64_t alphaIndices = selection != 0 ? primary : secondary;
    const std::uint8_t* colourWeights = bptc::WeightsFor(colourBits);
    const std::uint8_t* alphaWeights = bptc::WeightsFor(alphaBits);
    std::uint32_t colours[8];
    std::uint32_t alphas[8];
    for (unsigned k = 0; k < (1u << colourBits); ++k) {
        colours[k] = Pack(Interpolate(endpoints[0] & ~alphaMask, endpoints[1] & ~alphaMask, colourWeights[k]));
    }
    for (unsigned k = 0; k < (1u << alphaBits); ++k) {
        alphas[k] = Pack(Interpolate(endpoints[0] & alphaMask, endpoints[1] & alphaMask, alphaWeights[k]));
    }
    const unsigned colourMask = (1u << colourBits) - 1;
    const unsigned alphaIndexMask = (1u << alphaBits) - 1;
    std::uint32_t texels[16];
    for (unsigned i = 0; i < 16; ++i) {
        texels[i] = colours[(colourIndices >> (colourBits * i)) & colourMask] |
                    alphas[(alphaIndices >> (alphaBits * i)) & alphaIndexMask];
    }
    Store(out, rowStride, texels);
}

} // namespace

void DecodeBc7Block(const std::uint8_t* block, std::uint8_t* out, std::size_t rowStride) {
    const BitStream bits(block);
    switch (block[0] == 0 ? 8 : std::countr_zero(block[0])) {
    case 0: DecodeOneIndexMode<0>(bits, out, rowStride); break;
    case 1: DecodeOneIndexMode<1>(bits, out, rowStride); break;
    case 2: DecodeOneIndexMode<2>(bits, out, rowStride); break;
    case 3: DecodeOneIndexMode<3>(bits, out, rowStride); break;
    case 4: DecodeTwoIndexMode<4>(bits, out, rowStride); break;
    case 5: DecodeTwoIndexMode<5>(bits, out, rowStride); break;
    case 6: DecodeOneIndexMode<6>(bits, out, rowStride); break;
    case 7: DecodeOneIndexMode<7>(bits, out, rowStride); break;
    default:
        // No mode bit set: a reserved encoding, which decodes to zero in every channel.
        for (unsigned row = 0; row < 4; ++row) {
            std::memset(out + row * rowStride, 0, 16);
        }
        break;
    }
}

} // namespace gpu

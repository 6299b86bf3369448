#include "gpu/bc7_reference_decoder.h"

#include "gpu/bptc_tables.h"

#include <cstring>
#include <utility>

// The straightforward decoder the demo used before the per-mode one: a field at a time and a
// channel at a time, with the mode's widths looked up as it goes.
namespace gpu_test {
namespace {

using namespace gpu::bptc;

std::uint8_t Byte(unsigned value) { return static_cast<std::uint8_t>(value); }

struct Bc7Mode {
    unsigned subsets;
    unsigned partitionBits;
    unsigned rotationBits;
    unsigned indexSelectionBits;
    unsigned colourBits;
    unsigned alphaBits;
    unsigned endpointPBits; // one per endpoint
    unsigned sharedPBits;   // one per subset
    unsigned indexBits;
    unsigned secondaryIndexBits;
};

constexpr Bc7Mode kBc7Modes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// Reads a block's fields from its least significant bit up, one bit at a time: too slow for the
// demo, too plain to be wrong in the way a word-at-a-time reader can be.
class BitReader {
public:
    explicit BitReader(const std::uint8_t* block) : m_block(block) {}
    unsigned Read(unsigned count) {
        unsigned value = 0;
        for (unsigned i = 0; i < count; ++i, ++m_position) {
            value |= ((m_block[m_position / 8] >> (m_position % 8)) & 1u) << i;
        }
        return value;
    }

private:
    const std::uint8_t* m_block;
    unsigned m_position = 0;
};

// Widens an n-bit endpoint channel to 8 bits by repeating its top bits below it.
unsigned Widen(unsigned value, unsigned bits) {
    value <<= 8 - bits;
    return value | (value >> bits);
}

} // namespace

bool DecodeBc7BlockReference(const std::uint8_t* block, std::uint8_t* out) {
    if (block[0] == 0) {
        // No mode bit set: a reserved encoding, which decodes to zero in every channel.
        std::memset(out, 0, 64);
        return false;
    }
    unsigned modeNumber = 0;
    while ((block[0] & (1u << modeNumber)) == 0) {
        ++modeNumber;
    }
    const Bc7Mode& mode = kBc7Modes[modeNumber];
    BitReader bits(block);
    bits.Read(modeNumber + 1);
    const unsigned partition = bits.Read(mode.partitionBits);
    const unsigned rotation = bits.Read(mode.rotationBits);
    const unsigned indexSelection = bits.Read(mode.indexSelectionBits);

    const unsigned endpointCount = mode.subsets * 2;
    unsigned endpoints[6][4] = {};
    for (unsigned ch = 0; ch < 3; ++ch) {
        for (unsigned e = 0; e < endpointCount; ++e) {
            endpoints[e][ch] = bits.Read(mode.colourBits);
        }
    }
    for (unsigned e = 0; e < endpointCount && mode.alphaBits != 0; ++e) {
        endpoints[e][3] = bits.Read(mode.alphaBits);
    }
    unsigned pBits[6] = {};
    for (unsigned e = 0; e < endpointCount && mode.endpointPBits != 0; ++e) {
        pBits[e] = bits.Read(1);
    }
    for (unsigned s = 0; s < mode.subsets && mode.sharedPBits != 0; ++s) {
        pBits[2 * s] = pBits[2 * s + 1] = bits.Read(1);
    }
    const bool hasPBit = mode.endpointPBits != 0 || mode.sharedPBits != 0;
    const unsigned colourBits = mode.colourBits + (hasPBit ? 1u : 0u);
    const unsigned alphaBits = mode.alphaBits + (hasPBit ? 1u : 0u);
    for (unsigned e = 0; e < endpointCount; ++e) {
        for (unsigned ch = 0; ch < 3; ++ch) {
            const unsigned value = hasPBit ? (endpoints[e][ch] << 1) | pBits[e] : endpoints[e][ch];
            endpoints[e][ch] = Widen(value, colourBits);
        }
        if (mode.alphaBits == 0) {
            endpoints[e][3] = 255;
        } else {
            const unsigned value = hasPBit ? (endpoints[e][3] << 1) | pBits[e] : endpoints[e][3];
            endpoints[e][3] = Widen(value, alphaBits);
        }
    }

    unsigned subsetOf[16] = {};
    unsigned anchorSecond = 16;
    unsigned anchorThird = 16;
    for (unsigned i = 0; i < 16; ++i) {
        subsetOf[i] = mode.subsets == 2   ? (kTwoSubsets[partition] >> i) & 1u
                      : mode.subsets == 3 ? (kThreeSubsets[partition] >> (2 * i)) & 3u
                                          : 0u;
    }
    if (mode.subsets == 2) {
        anchorSecond = kTwoSubsetAnchor[partition];
    } else if (mode.subsets == 3) {
        anchorSecond = kThreeSubsetAnchorSecond[partition];
        anchorThird = kThreeSubsetAnchorThird[partition];
    }
    unsigned primary[16];
    for (unsigned i = 0; i < 16; ++i) {
        const bool anchor = i == 0 || i == anchorSecond || i == anchorThird;
        primary[i] = bits.Read(mode.indexBits - (anchor ? 1u : 0u));
    }
    unsigned secondary[16] = {};
    for (unsigned i = 0; i < 16 && mode.secondaryIndexBits != 0; ++i) {
        secondary[i] = bits.Read(mode.secondaryIndexBits - (i == 0 ? 1u : 0u));
    }

    // With two index sets, the selection bit says which one the colour takes.
    const bool swapSets = mode.secondaryIndexBits != 0 && indexSelection != 0;
    const unsigned* colourIndex = swapSets ? secondary : primary;
    const unsigned* alphaIndex = mode.secondaryIndexBits != 0 && !swapSets ? secondary : primary;
    const std::uint8_t* colourWeights = WeightsFor(swapSets ? mode.secondaryIndexBits : mode.indexBits);
    const std::uint8_t* alphaWeights =
        WeightsFor(mode.secondaryIndexBits != 0 && !swapSets ? mode.secondaryIndexBits : mode.indexBits);
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned* e0 = endpoints[2 * subsetOf[i]];
        const unsigned* e1 = endpoints[2 * subsetOf[i] + 1];
        unsigned texel[4];
        for (unsigned ch = 0; ch < 4; ++ch) {
            const unsigned w = ch == 3 ? alphaWeights[alphaIndex[i]] : colourWeights[colourIndex[i]];
            texel[ch] = ((64 - w) * e0[ch] + w * e1[ch] + 32) >> 6;
        }
        if (rotation != 0) {
            std::swap(texel[3], texel[rotation - 1]);
        }
        for (unsigned ch = 0; ch < 4; ++ch) {
            out[4 * i + ch] = Byte(texel[ch]);
        }
    }
    return true;
}

} // namespace gpu_test

/*
 * Turns one 16-byte BC7 block into 16 RGBA texels. The position of the first set bit picks a row
 * of the mode table, and that row gives the width of each field that follows. A single bit reader
 * walks through the block, so the fields must be read in their stored order: partition, rotation,
 * selector, end points, p-bits, indices. After that each texel is blended between the two end
 * points of its subset, and a rotation, if present, swaps alpha with a colour channel.
 */
#include "bc7_reference_decoder.h"

namespace pictures_test {

namespace {

// Reads forward through bytes it does not own. It has no end check, so the field widths asked for
// must add up to no more than the block's 128 bits.
class BitReader {
public:
    explicit BitReader(const std::uint8_t* bytes) : m_bytes(bytes) {}
    // The lowest bit comes first, across byte borders: Read(3) at bit 6 takes bits 6 and 7 of one
    // byte, then bit 0 of the next as bit 2 of the value. A count of 0 returns 0 and does not
    // move, so fields a mode lacks need no special case.
    unsigned Read(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            value |= ((m_bytes[m_position / 8] >> (m_position % 8)) & 1u) << i;
        }
        return value;
    }

private:
    const std::uint8_t* m_bytes;
    int m_position = 0;
};

// Widths are in bits, and colourBits and alphaBits leave out the p-bit. Zero alphaBits means an
// opaque mode, and zero secondIndexBits means colour and alpha share one index set.
struct Mode {
    int subsets, partitionBits, rotationBits, selectorBits, colourBits, alphaBits;
    bool endpointPBits, sharedPBits;
    int indexBits, secondIndexBits;
};

// Modes 0 and 2 (three subsets) are left out; their entries are never used.
const Mode kModes[8] = {
    {3, 4, 0, 0, 4, 0, true, false, 3, 0}, {2, 6, 0, 0, 6, 0, false, true, 3, 0}, {3, 6, 0, 0, 5, 0, false, false, 2, 0},
    {2, 6, 0, 0, 7, 0, true, false, 2, 0}, {1, 0, 2, 1, 5, 6, false, false, 2, 3}, {1, 0, 2, 0, 7, 8, false, false, 2, 2},
    {1, 0, 0, 0, 7, 7, true, false, 4, 0}, {2, 6, 0, 0, 5, 5, true, false, 2, 0},
};

// Subset of each texel for the 64 two-subset shapes, texel 0 in the lowest bit.
const std::uint16_t kShapes[64] = {
    0xcccc, 0x8888, 0xeeee, 0xecc8, 0xc880, 0xfeec, 0xfec8, 0xec80, 0xc800, 0xffec, 0xfe80, 0xe800, 0xffe8, 0xff00, 0xfff0, 0xf000,
    0xf710, 0x008e, 0x7100, 0x08ce, 0x008c, 0x7310, 0x3100, 0x8cce, 0x088c, 0x3110, 0x6666, 0x366c, 0x17e8, 0x0ff0, 0x718e, 0x399c,
    0xaaaa, 0xf0f0, 0x5a5a, 0x33cc, 0x3c3c, 0x55aa, 0x9696, 0xa55a, 0x73ce, 0x13c8, 0x324c, 0x3bdc, 0x6996, 0xc33c, 0x9966, 0x0660,
    0x0272, 0x04e4, 0x4e40, 0x2720, 0xc936, 0x936c, 0x39c6, 0x639c, 0x9336, 0x9cc6, 0x817e, 0xe718, 0xccf0, 0x0fcc, 0x7744, 0xee22,
};
// The texel of the second subset whose index is stored one bit short, by partition number; the
// first subset's is texel 0.
const std::uint8_t kSecondAnchor[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2, 8, 2, 2, 8, 8, 15, 2, 8, 2, 2, 8, 8, 2, 2,
    15, 15, 6, 8, 2, 8, 15, 15, 2, 8, 2, 2, 2, 15, 15, 6, 6, 2, 6, 8, 15, 15, 2, 2, 15, 15, 15, 15, 15, 2, 2, 15,
};

// Share of the second end point in 64ths. The index must be below 2 to the power of bits; a width
// other than 2 or 3 uses the 16-entry table.
int Weight(int bits, int index) {
    static const int two[4] = {0, 21, 43, 64};
    static const int three[8] = {0, 9, 18, 27, 37, 46, 55, 64};
    static const int four[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
    return bits == 2 ? two[index] : bits == 3 ? three[index] : four[index];
}

// Widens to 8 bits by repeating the top bits below the value, so that full scale stays full scale:
// 31 in 5 bits gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
int Expand(unsigned value, int bits) {
    const unsigned v = value << (8 - bits);
    return static_cast<int>((v | (v >> bits)) & 0xFF);
}

} // namespace

bool DecodeBc7Block(const std::uint8_t block[16], std::uint8_t rgba[64]) {
    int modeNumber = 0;
    // Counts the zero bits below the first set one: a first byte of 0x40 means mode 6. The limit
    // of 8 ends the loop on a zero byte.
    while (modeNumber < 8 && !((block[0] >> modeNumber) & 1)) {
        ++modeNumber;
    }
    if (modeNumber == 8 || modeNumber == 0 || modeNumber == 2) {
        return false;
    }
    const Mode& mode = kModes[modeNumber];
    BitReader bits(block);
    // Skips the zeros and the set bit that ends them.
    bits.Read(modeNumber + 1);
    const unsigned partition = bits.Read(mode.partitionBits);
    const unsigned rotation = bits.Read(mode.rotationBits);
    const unsigned selector = bits.Read(mode.selectorBits);

    unsigned raw[2][2][4] = {};  // subset, end point, channel
    // The channel is the outer loop because the block stores all reds, then all greens, and so on;
    // another nesting would hand bits to the wrong end points.
    for (int c = 0; c < 4; ++c) {
        const int width = c < 3 ? mode.colourBits : mode.alphaBits;
        for (int s = 0; s < mode.subsets; ++s) {
            for (int e = 0; e < 2; ++e) {
                raw[s][e][c] = width ? bits.Read(width) : 0;
            }
        }
    }
    int ends[2][2][4];
    unsigned pbit[2][2] = {};
    if (mode.endpointPBits) {
        for (int s = 0; s < mode.subsets; ++s) {
            pbit[s][0] = bits.Read(1);
            pbit[s][1] = bits.Read(1);
        }
    } else if (mode.sharedPBits) {
        for (int s = 0; s < mode.subsets; ++s) {
            // One stored bit serves both end points of the subset.
            pbit[s][0] = pbit[s][1] = bits.Read(1);
        }
    }
    const bool hasPBits = mode.endpointPBits || mode.sharedPBits;
    for (int s = 0; s < mode.subsets; ++s) {
        for (int e = 0; e < 2; ++e) {
            for (int c = 0; c < 4; ++c) {
                const int width = c < 3 ? mode.colourBits : mode.alphaBits;
                if (width == 0) {
                    ends[s][e][c] = 255;
                } else if (hasPBits) {
                    // The p-bit becomes the lowest bit. In mode 1, raw 40 with p-bit 1 is 81 in 7
                    // bits, which expands to 163.
                    ends[s][e][c] = Expand((raw[s][e][c] << 1) | pbit[s][e], width + 1);
                } else {
                    ends[s][e][c] = Expand(raw[s][e][c], width);
                }
            }
        }
    }

    auto subsetOf = [&](int texel) { return mode.subsets == 2 ? (kShapes[partition] >> texel) & 1 : 0; };
    auto isAnchor = [&](int texel) { return texel == 0 || (mode.subsets == 2 && texel == kSecondAnchor[partition]); };
    int first[16], second[16] = {};
    for (int i = 0; i < 16; ++i) {
        // An anchor's top bit is not stored and is known to be 0. Mode 6 therefore spends 16 x 4 -
        // 1 = 63 bits here; reading the full width would shift all later indices.
        first[i] = static_cast<int>(bits.Read(mode.indexBits - (isAnchor(i) ? 1 : 0)));
    }
    if (mode.secondIndexBits) {
        for (int i = 0; i < 16; ++i) {
            // Modes with a second set have one subset, so texel 0 is the sole anchor.
            second[i] = static_cast<int>(bits.Read(mode.secondIndexBits - (i == 0 ? 1 : 0)));
        }
    }

    for (int i = 0; i < 16; ++i) {
        const int s = subsetOf(i);
        // With one index set, colour and alpha both use it. Mode 5 has no selector bit and reads
        // 0, so its alpha comes from the second set.
        int colourBits = mode.indexBits, alphaBits = mode.indexBits;
        int colourIndex = first[i], alphaIndex = first[i];
        if (mode.secondIndexBits) {
            // Mode 4's selector puts colour on the 3-bit set and alpha on the 2-bit set.
            if (selector) {
                colourBits = mode.secondIndexBits;
                colourIndex = second[i];
            } else {
                alphaBits = mode.secondIndexBits;
                alphaIndex = second[i];
            }
        }
        int out[4];
        for (int c = 0; c < 4; ++c) {
            const int w = c < 3 ? Weight(colourBits, colourIndex) : Weight(alphaBits, alphaIndex);
            // Adding 32 rounds to nearest. Ends 10 and 200 with weight 21 give (430 + 4200 + 32)
            // >> 6 = 72; weights 0 and 64 return the end points exactly.
            out[c] = ((64 - w) * ends[s][0][c] + w * ends[s][1][c] + 32) >> 6;
        }
        // Rotation 1, 2 or 3 swaps alpha with red, green or blue. It must follow the blend, as
        // alpha may have used its own indices.
        if (rotation) {
            const int swapWith = static_cast<int>(rotation) - 1;
            const int t = out[3];
            out[3] = out[swapWith];
            out[swapWith] = t;
        }
        for (int c = 0; c < 4; ++c) {
            rgba[i * 4 + c] = static_cast<std::uint8_t>(out[c]);
        }
    }
    return true;
}

} // namespace pictures_test

/*
 * Turns block-compressed images (BC1 to BC7) into plain texels with no padding between rows.
 * DecodeBlocks checks its input, splits the block rows into shares and runs DecodeRowsOf on each,
 * on worker threads and the calling thread; DecodeBlockRows does one range on the calling thread.
 * DecodeRowsOf expands a block into a small scratch buffer through DecodeBlock and copies out the
 * part inside the image, while whole BC7 blocks are written in place. Shares cover separate rows
 * of the output, and the BC6H layouts are built once and then only read, so the threads need no
 * lock.
 */
#include "gpu/bc_decode.h"

#include "gpu/bc7_decode.h"
#include "gpu/bptc_tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

namespace gpu {
namespace {

using bptc::kTwoSubsetAnchor;
using bptc::kTwoSubsets;
using bptc::WeightsFor;

// The decoding routes. Formats that differ only in how the texels are read later, such as UNorm
// and its sRGB variant, share one.
enum class Kind { None, Bc1, Bc2, Bc3, Bc4, Bc4Signed, Bc5, Bc5Signed, Bc6, Bc6Signed, Bc7 };

// Typeless formats take the unsigned route, and sRGB values are passed on as stored, with no gamma
// conversion.
Kind KindOf(Format format) {
    using F = Format;
    switch (format) {
    case F::BC1_Typeless:
    case F::BC1_UNorm:
    case F::BC1_UNorm_SRGB: return Kind::Bc1;
    case F::BC2_Typeless:
    case F::BC2_UNorm:
    case F::BC2_UNorm_SRGB: return Kind::Bc2;
    case F::BC3_Typeless:
    case F::BC3_UNorm:
    case F::BC3_UNorm_SRGB: return Kind::Bc3;
    case F::BC4_Typeless:
    case F::BC4_UNorm: return Kind::Bc4;
    case F::BC4_SNorm: return Kind::Bc4Signed;
    case F::BC5_Typeless:
    case F::BC5_UNorm: return Kind::Bc5;
    case F::BC5_SNorm: return Kind::Bc5Signed;
    case F::BC6H_Typeless:
    case F::BC6H_UF16: return Kind::Bc6;
    case F::BC6H_SF16: return Kind::Bc6Signed;
    case F::BC7_Typeless:
    case F::BC7_UNorm:
    case F::BC7_UNorm_SRGB: return Kind::Bc7;
    default: return Kind::None;
    }
}

// BC4 gives one 8-bit channel, BC5 two, BC6H four half floats, and the rest 8-bit RGBA.
unsigned TexelBytesOf(Kind kind) {
    switch (kind) {
    case Kind::None: return 0;
    case Kind::Bc4:
    case Kind::Bc4Signed: return 1;
    case Kind::Bc5:
    case Kind::Bc5Signed: return 2;
    case Kind::Bc6:
    case Kind::Bc6Signed: return 8;
    default: return 4;
    }
}

// Kind::None would also get 16 here, so callers rule it out first.
unsigned BlockBytesOf(Kind kind) { return kind == Kind::Bc1 || kind == Kind::Bc4 || kind == Kind::Bc4Signed ? 8 : 16; }

// The 4 x 4 texels of one block, row by row, up to 8 bytes each.
using BlockTexels = std::array<std::uint8_t, 128>;

// Little-endian, whatever the byte order of the machine.
unsigned Read16(const std::uint8_t* bytes) { return static_cast<unsigned>(bytes[0] | (bytes[1] << 8)); }

std::uint8_t Byte(unsigned value) { return static_cast<std::uint8_t>(value); }

// Interpolates from `a` toward `b` by `weight` 256ths, rounding toward minus infinity: the 8-bit
// fixed-point interpolation the driver's decoder uses, so both routes give identical texels.
int Lerp(int a, int b, int weight) { return a + (((b - a) * weight) >> 8); }

// The colour half of BC1, BC2 and BC3. Only BC1 has the three-colour mode with transparent black;
// the others always interpolate four colours.
void DecodeColourBlock(const std::uint8_t* block, bool threeColourMode, std::uint8_t* out) {
    // Two 5:6:5 colours with red in the top bits, followed by sixteen two-bit indices.
    const unsigned c0 = Read16(block);
    const unsigned c1 = Read16(block + 2);
    int palette[4][4];
    for (int e = 0; e < 2; ++e) {
        const unsigned c = e == 0 ? c0 : c1;
        const unsigned r = (c >> 11) & 31;
        const unsigned g = (c >> 5) & 63;
        const unsigned b = c & 31;
        // Repeating the top bits below the value makes the range reach both ends: 31 becomes 248 |
        // 7 = 255, and 0 stays 0.
        palette[e][0] = static_cast<int>((r << 3) | (r >> 2));
        palette[e][1] = static_cast<int>((g << 2) | (g >> 4));
        palette[e][2] = static_cast<int>((b << 3) | (b >> 2));
        palette[e][3] = 255;
    }
    // The order of the two raw 16-bit colours is itself the mode flag; equal colours select the
    // three-colour mode.
    const bool fourColours = !threeColourMode || c0 > c1;
    for (int ch = 0; ch < 3; ++ch) {
        const int a = palette[0][ch];
        const int b = palette[1][ch];
        // 85 and 170 are a third and two thirds of 256, cut to whole numbers: between 0 and 255
        // they give 84 and 169.
        palette[2][ch] = fourColours ? Lerp(a, b, 85) : (a + b + 1) >> 1;
        palette[3][ch] = fourColours ? Lerp(a, b, 170) : 0;
    }
    palette[2][3] = 255;
    // In three-colour mode, index 3 means transparent black, so its alpha must be 0 as well.
    palette[3][3] = fourColours ? 255 : 0;
    // Texel 0 has the lowest two bits.
    const std::uint32_t indices = static_cast<std::uint32_t>(Read16(block + 4) | (Read16(block + 6) << 16));
    for (int i = 0; i < 16; ++i) {
        const int* colour = palette[(indices >> (2 * i)) & 3];
        for (int ch = 0; ch < 4; ++ch) {
            out[4 * i + ch] = static_cast<std::uint8_t>(colour[ch]);
        }
    }
}

// The eight-value ramp of BC3 alpha, BC4 and each BC5 channel, written every `stride` bytes. The
// in-between values take weights of k/7 (or k/5) as truncated 256ths. Signed values keep -127 as
// their lowest, since -128 and -127 both mean -1.
void DecodeRampBlock(const std::uint8_t* block, bool isSigned, std::uint8_t* out, unsigned stride) {
    // The sign must be applied before the comparison below, since the order of the end values
    // selects the ramp.
    const int e0 = isSigned ? static_cast<std::int8_t>(block[0]) : block[0];
    const int e1 = isSigned ? static_cast<std::int8_t>(block[1]) : block[1];
    int ramp[8] = {e0, e1, 0, 0, 0, 0, 0, 0};
    if (e0 > e1) {
        for (int k = 2; k < 8; ++k) {
            // For e0 = 255 and e1 = 0, k = 2 has weight 255 / 7 = 36 and gives 255 - 36 = 219,
            // because the shift rounds down.
            ramp[k] = Lerp(e0, e1, (k - 1) * 255 / 7);
        }
    } else {
        for (int k = 2; k < 6; ++k) {
            ramp[k] = Lerp(e0, e1, (k - 1) * 255 / 5);
        }
        // The shorter ramp has only four in-between values; its last two entries are the ends of
        // the whole range.
        ramp[6] = isSigned ? -127 : 0;
        ramp[7] = isSigned ? 127 : 255;
    }
    // The last six bytes hold sixteen 3-bit indices. Going from byte 7 down leaves byte 2 lowest,
    // so texel 0 is in the lowest three bits.
    std::uint64_t indices = 0;
    for (int b = 7; b >= 2; --b) {
        indices = (indices << 8) | block[b];
    }
    for (int i = 0; i < 16; ++i) {
        const int value = ramp[(indices >> (3 * i)) & 7];
        // The stride leaves the bytes between untouched, which lets BC3 alpha and the two BC5
        // channels be written into interleaved texels.
        out[static_cast<unsigned>(i) * stride] = static_cast<std::uint8_t>(isSigned ? std::max(value, -127) : value);
    }
}

// BC6H (BPTC float) -------------------------------------------------------------------------------

// Reads a 128-bit block from its least significant bit up.
class BlockBits {
public:
    // Assembled byte by byte, so the result does not depend on the machine's byte order.
    explicit BlockBits(const std::uint8_t* block) {
        for (int b = 7; b >= 0; --b) {
            m_low = (m_low << 8) | block[b];
            m_high = (m_high << 8) | block[b + 8];
        }
    }
    // Takes the next `count` bits, which must be fewer than 32 for the mask to be valid, and moves
    // past them.
    unsigned Read(unsigned count) {
        // One-subset modes ask for zero partition bits.
        if (count == 0) {
            return 0;
        }
        std::uint64_t value = 0;
        if (m_position >= 64) {
            value = m_high >> (m_position - 64);
        } else if (m_position + count <= 64) {
            value = m_low >> m_position;
        } else {
            // The field straddles both words. m_position is between 1 and 63 here, so both shifts
            // are in range.
            value = (m_low >> m_position) | (m_high << (64 - m_position));
        }
        m_position += count;
        return static_cast<unsigned>(value & ((1u << count) - 1));
    }

private:
    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
    unsigned m_position = 0;
};

// Where each mode keeps its fields, as the format's layout table writes them: v[a:b] takes the next
// |a - b| + 1 bits of the block into bits b, ..., a of v (the first block bit into bit b). The
// two-subset modes end with five partition bits; the indices follow.
struct Bc6Mode {
    // The value of the mode bits at the start of the block, not the position in kBc6Modes.
    unsigned number;
    // True when the endpoints after the first are stored as signed differences from it.
    bool transformed;
    // Zero marks a one-subset mode, with two endpoints and 4-bit indices instead of four endpoints
    // and 3-bit ones.
    unsigned partitionBits;
    unsigned endpointBits;
    // Widths of the later endpoints in red, green and blue; where `transformed` is false they hold
    // whole values, not differences.
    unsigned deltaBits[3];
    const char* layout;
};

// Each row must account for all 128 bits: two-subset modes have 77 header bits, 5 partition bits
// and 46 index bits, one-subset modes 65 and 63. A slip in a layout shifts everything read after
// it.
constexpr Bc6Mode kBc6Modes[] = {
    {0, true, 5, 10, {5, 5, 5},
     "m[1:0],g2[4],b2[4],b3[4],r0[9:0],g0[9:0],b0[9:0],r1[4:0],g3[4],g2[3:0],g1[4:0],b3[0],g3[3:0],b1[4:0],"
     "b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {1, true, 5, 7, {6, 6, 6},
     "m[1:0],g2[5],g3[4],g3[5],r0[6:0],b3[0],b3[1],b2[4],g0[6:0],b2[5],b3[2],g2[4],b0[6:0],b3[3],b3[5],b3[4],"
     "r1[5:0],g2[3:0],g1[5:0],g3[3:0],b1[5:0],b2[3:0],r2[5:0],r3[5:0]"},
    {2, true, 5, 11, {5, 4, 4},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[4:0],r0[10],g2[3:0],g1[3:0],g0[10],b3[0],g3[3:0],b1[3:0],b0[10],b3[1],"
     "b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {6, true, 5, 11, {4, 5, 4},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10],g3[4],g2[3:0],g1[4:0],g0[10],g3[3:0],b1[3:0],b0[10],b3[1],"
     "b2[3:0],r2[3:0],b3[0],b3[2],r3[3:0],g2[4],b3[3]"},
    {10, true, 5, 11, {4, 4, 5},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10],b2[4],g2[3:0],g1[3:0],g0[10],b3[0],g3[3:0],b1[4:0],b0[10],"
     "b2[3:0],r2[3:0],b3[1],b3[2],r3[3:0],b3[4],b3[3]"},
    {14, true, 5, 9, {5, 5, 5},
     "m[4:0],r0[8:0],b2[4],g0[8:0],g2[4],b0[8:0],b3[4],r1[4:0],g3[4],g2[3:0],g1[4:0],b3[0],g3[3:0],b1[4:0],"
     "b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {18, true, 5, 8, {6, 5, 5},
     "m[4:0],r0[7:0],g3[4],b2[4],g0[7:0],b3[2],g2[4],b0[7:0],b3[3],b3[4],r1[5:0],g2[3:0],g1[4:0],b3[0],g3[3:0],"
     "b1[4:0],b3[1],b2[3:0],r2[5:0],r3[5:0]"},
    {22, true, 5, 8, {5, 6, 5},
     "m[4:0],r0[7:0],b3[0],b2[4],g0[7:0],g2[5],g2[4],b0[7:0],g3[5],b3[4],r1[4:0],g3[4],g2[3:0],g1[5:0],g3[3:0],"
     "b1[4:0],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {26, true, 5, 8, {5, 5, 6},
     "m[4:0],r0[7:0],b3[1],b2[4],g0[7:0],b2[5],g2[4],b0[7:0],b3[5],b3[4],r1[4:0],g3[4],g2[3:0],g1[4:0],b3[0],"
     "g3[3:0],b1[5:0],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {30, false, 5, 6, {6, 6, 6},
     "m[4:0],r0[5:0],g3[4],b3[0],b3[1],b2[4],g0[5:0],g2[5],b2[5],b3[2],g2[4],b0[5:0],g3[5],b3[3],b3[5],b3[4],"
     "r1[5:0],g2[3:0],g1[5:0],g3[3:0],b1[5:0],b2[3:0],r2[5:0],r3[5:0]"},
    {3, false, 0, 10, {10, 10, 10}, "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[9:0],g1[9:0],b1[9:0]"},
    {7, true, 0, 11, {9, 9, 9}, "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[8:0],r0[10],g1[8:0],g0[10],b1[8:0],b0[10]"},
    {11, true, 0, 12, {8, 8, 8},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[7:0],r0[10:11],g1[7:0],g0[10:11],b1[7:0],b0[10:11]"},
    {15, true, 0, 16, {4, 4, 4},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10:15],g1[3:0],g0[10:15],b1[3:0],b0[10:15]"},
};

// One block bit's destination: a field (0 = mode, 1 + 3 * endpoint + channel) and its bit.
struct Bc6Bit {
    std::uint8_t field;
    std::uint8_t bit;
};

// A mode's layout read once into the destination of every header bit.
struct Bc6Layout {
    std::vector<Bc6Bit> bits;
};

// Expands a layout text into one entry per block bit, in reading order. The text is not checked,
// so it must follow the notation exactly.
Bc6Layout ParseLayout(const char* text) {
    Bc6Layout layout;
    const char* p = text;
    while (*p != '\0') {
        const char name = *p++;
        unsigned field = 0;
        if (name != 'm') {
            const unsigned channel = name == 'r' ? 0u : name == 'g' ? 1u : 2u;
            const auto endpoint = static_cast<unsigned>(*p++ - '0');
            // "g2[4]" gives 1 + 3 * 2 + 1 = 8; the largest is b3 with 12.
            field = 1 + 3 * endpoint + channel;
        }
        ++p; // '['
        unsigned high = 0;
        while (*p >= '0' && *p <= '9') {
            high = high * 10 + static_cast<unsigned>(*p++ - '0');
        }
        // A single bit such as "[4]" has no second number and becomes a run of length one.
        unsigned low = high;
        if (*p == ':') {
            ++p;
            low = 0;
            while (*p >= '0' && *p <= '9') {
                low = low * 10 + static_cast<unsigned>(*p++ - '0');
            }
        }
        ++p; // ']'
        if (*p == ',') {
            ++p;
        }
        // "[10:15]" has its larger number last, so the run goes down: the first block bit lands in
        // bit 15 and the last in bit 10.
        const int step = high >= low ? 1 : -1;
        // The exit test follows the push, so the final bit is included in either direction.
        for (int bit = static_cast<int>(low);; bit += step) {
            layout.bits.push_back({static_cast<std::uint8_t>(field), static_cast<std::uint8_t>(bit)});
            if (bit == static_cast<int>(high)) {
                break;
            }
        }
    }
    return layout;
}

// Holds the layouts in the order of kBc6Modes, so one index serves both. The static is initialised
// exactly once even if several decoding threads get here together.
const std::vector<Bc6Layout>& Bc6Layouts() {
    static const std::vector<Bc6Layout> layouts = [] {
        std::vector<Bc6Layout> result;
        for (const Bc6Mode& mode : kBc6Modes) {
            result.push_back(ParseLayout(mode.layout));
        }
        return result;
    }();
    return layouts;
}

// Reads the low `bits` bits as two's complement; higher bits must be zero. With 5 bits, 31 becomes
// (31 ^ 16) - 16 = -1, and 15 stays 15.
int SignExtend(unsigned value, unsigned bits) {
    const unsigned sign = 1u << (bits - 1);
    return static_cast<int>((value ^ sign) - sign);
}

// Spreads an endpoint of `bits` bits over the 16-bit range the interpolation works in.
int Unquantize(int x, unsigned bits, bool isSigned) {
    if (!isSigned) {
        if (bits >= 15 || x == 0) {
            return x;
        }
        // The largest stored value is mapped to the very end of the range, which the formula below
        // would miss. In between, 512 of 10 bits becomes 32800.
        if (x == (1 << bits) - 1) {
            return 0xFFFF;
        }
        return ((x << 15) + 0x4000) >> (bits - 1);
    }
    if (bits >= 16) {
        return x;
    }
    const bool negative = x < 0;
    // Working on the magnitude keeps both signs symmetric: in 10 bits, -511 and -512 both become
    // -0x7FFF.
    const int magnitude = negative ? -x : x;
    int result = 0;
    if (magnitude == 0) {
        result = 0;
    } else if (magnitude >= (1 << (bits - 1)) - 1) {
        result = 0x7FFF;
    } else {
        result = ((magnitude << 15) + 0x4000) >> (bits - 1);
    }
    return negative ? -result : result;
}

// The interpolated value as the bits of a half float.
std::uint16_t FinishHalf(int value, bool isSigned) {
    if (!isSigned) {
        // Scaling by 31/64 takes the top value 0xFFFF to 0x7BFF, the largest finite half float, so
        // no unsigned result is infinity or NaN.
        return static_cast<std::uint16_t>((value * 31) >> 6);
    }
    if (value < 0) {
        // Half floats store sign and magnitude, so the magnitude is scaled and the sign bit set
        // separately.
        return static_cast<std::uint16_t>((((-value) * 31) >> 5) | 0x8000);
    }
    return static_cast<std::uint16_t>((value * 31) >> 5);
}

void PutHalf(std::uint8_t* out, std::uint16_t half) {
    out[0] = static_cast<std::uint8_t>(half);
    out[1] = static_cast<std::uint8_t>(half >> 8);
}

void DecodeBc6Block(const std::uint8_t* block, bool isSigned, std::uint8_t* out) {
    constexpr std::uint16_t kOne = 0x3C00;
    // Modes 0 and 1 take only two bits; the others take five. A first byte of 0x0E ends in binary
    // 10, so its low five bits count and give 14.
    const unsigned modeNumber = (block[0] & 3u) < 2 ? block[0] & 3u : block[0] & 31u;
    std::size_t modeIndex = 0;
    while (modeIndex < std::size(kBc6Modes) && kBc6Modes[modeIndex].number != modeNumber) {
        ++modeIndex;
    }
    if (modeIndex == std::size(kBc6Modes)) {
        // A reserved mode decodes to opaque black.
        for (unsigned i = 0; i < 16; ++i) {
            PutHalf(out + 8 * i, 0);
            PutHalf(out + 8 * i + 2, 0);
            PutHalf(out + 8 * i + 4, 0);
            PutHalf(out + 8 * i + 6, kOne);
        }
        return;
    }
    const Bc6Mode& mode = kBc6Modes[modeIndex];
    BlockBits bits(block);
    // One slot for the mode bits and one for each channel of four endpoints: 1 + 4 * 3 = 13.
    unsigned fields[13] = {};
    // Scattered fields are put together bit by bit; afterwards the reader stands at the partition
    // bits, or at the indices if there are none.
    for (const Bc6Bit& destination : Bc6Layouts()[modeIndex].bits) {
        fields[destination.field] |= bits.Read(1) << destination.bit;
    }
    const unsigned partition = bits.Read(mode.partitionBits);
    const unsigned endpointCount = mode.partitionBits != 0 ? 4 : 2;

    int endpoints[4][3] = {};
    for (unsigned ch = 0; ch < 3; ++ch) {
        const unsigned base = fields[1 + ch];
        endpoints[0][ch] = isSigned ? SignExtend(base, mode.endpointBits) : static_cast<int>(base);
        for (unsigned e = 1; e < endpointCount; ++e) {
            const unsigned raw = fields[1 + 3 * e + ch];
            int value = isSigned || mode.transformed ? SignExtend(raw, mode.deltaBits[ch]) : static_cast<int>(raw);
            if (mode.transformed) {
                // The sum wraps within the endpoint's width: with 10 bits, a base of 1020 and a
                // difference of 10 give 1030 & 1023 = 6. Only then is the sign applied.
                const unsigned wrapped = static_cast<unsigned>(static_cast<int>(base) + value) & ((1u << mode.endpointBits) - 1);
                value = isSigned ? SignExtend(wrapped, mode.endpointBits) : static_cast<int>(wrapped);
            }
            endpoints[e][ch] = value;
        }
        // Differences count in stored units, so widening has to wait until they have been added.
        for (unsigned e = 0; e < endpointCount; ++e) {
            endpoints[e][ch] = Unquantize(endpoints[e][ch], mode.endpointBits, isSigned);
        }
    }

    const unsigned indexBits = mode.partitionBits != 0 ? 3 : 4;
    const std::uint8_t* weights = WeightsFor(indexBits);
    // 16 matches no texel, so in a one-subset block texel 0 is the only anchor.
    const unsigned anchor = mode.partitionBits != 0 ? kTwoSubsetAnchor[partition] : 16u;
    for (unsigned i = 0; i < 16; ++i) {
        // An anchor's index is stored without its top bit, which is always zero. Reading the full
        // width would misplace the indices that follow.
        const unsigned index = bits.Read(indexBits - (i == 0 || i == anchor ? 1u : 0u));
        const unsigned subset = mode.partitionBits != 0 ? (kTwoSubsets[partition] >> i) & 1u : 0u;
        const int* e0 = endpoints[2 * subset];
        const int* e1 = endpoints[2 * subset + 1];
        const int w = weights[index];
        for (unsigned ch = 0; ch < 3; ++ch) {
            // Weights run from 0 to 64, and adding 32 rounds to the nearest value.
            const int value = ((64 - w) * e0[ch] + w * e1[ch] + 32) >> 6;
            PutHalf(out + 8 * i + 2 * ch, FinishHalf(value, isSigned));
        }
        // BC6H stores no alpha, so every texel is opaque.
        PutHalf(out + 8 * i + 6, kOne);
    }
}

// Writes the 16 texels tightly packed, so `out` needs 16 times the kind's texel size.
void DecodeBlock(Kind kind, const std::uint8_t* block, std::uint8_t* out) {
    switch (kind) {
    case Kind::Bc1: DecodeColourBlock(block, true, out); break;
    case Kind::Bc2:
        // The colour half comes second in the block but is decoded first: it sets alpha to 255,
        // which the real alpha then overwrites.
        DecodeColourBlock(block + 8, false, out);
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned alpha = (block[i / 2] >> (4 * (i % 2))) & 15u;
            // Multiplying by 17 repeats the four bits, so 15 becomes 255 and 8 becomes 136.
            out[4 * i + 3] = Byte(alpha * 17);
        }
        break;
    case Kind::Bc3:
        DecodeColourBlock(block + 8, false, out);
        DecodeRampBlock(block, false, out + 3, 4);
        break;
    case Kind::Bc4: DecodeRampBlock(block, false, out, 1); break;
    case Kind::Bc4Signed: DecodeRampBlock(block, true, out, 1); break;
    case Kind::Bc5:
    case Kind::Bc5Signed:
        // Red and green are separate ramps of 8 bytes each, interleaved in the output.
        DecodeRampBlock(block, kind == Kind::Bc5Signed, out, 2);
        DecodeRampBlock(block + 8, kind == Kind::Bc5Signed, out + 1, 2);
        break;
    case Kind::Bc6:
    case Kind::Bc6Signed: DecodeBc6Block(block, kind == Kind::Bc6Signed, out); break;
    case Kind::Bc7: DecodeBc7Block(block, out, 16); break;
    case Kind::None: break;
    }
}

// Decodes block rows firstRow up to but not including endRow. `blocks` and `texels` point to the
// start of the whole image, and endRow must not pass its last block row.
void DecodeRowsOf(Kind kind, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                  std::uint32_t firstRow, std::uint32_t endRow, std::uint8_t* texels) {
    const unsigned texelBytes = TexelBytesOf(kind);
    const unsigned blockBytes = BlockBytesOf(kind);
    // Rounded up, since a partly covered block is still stored whole: a width of 5 takes 2 blocks.
    const std::uint32_t blocksWide = (width + 3) / 4;
    BlockTexels decoded{};
    for (std::uint32_t row = firstRow; row < endRow; ++row) {
        const std::uint8_t* block = blocks + static_cast<std::size_t>(row) * blocksWide * blockBytes;
        for (std::uint32_t column = 0; column < blocksWide; ++column, block += blockBytes) {
            const std::uint32_t x = column * 4;
            if (kind == Kind::Bc7 && x + 4 <= width && row * 4 + 4 <= height) {
                // Whole blocks of the image's largest format go straight to their place.
                DecodeBc7Block(block, texels + (static_cast<std::size_t>(row) * 4 * width + x) * 4,
                               static_cast<std::size_t>(width) * 4);
                continue;
            }
            DecodeBlock(kind, block, decoded.data());
            // Texels beyond the right edge are dropped: with a width of 10, the block at x = 8
            // contributes 2 per row.
            const std::size_t bytes = std::min(4u, width - x) * texelBytes;
            for (std::uint32_t dy = 0; dy < 4 && row * 4 + dy < height; ++dy) {
                const std::size_t y = row * 4 + dy;
                std::memcpy(texels + (y * width + x) * texelBytes, decoded.data() + dy * 4 * texelBytes, bytes);
            }
        }
    }
}

// Below this many blocks a level decodes faster on the calling thread than a thread starts.
constexpr std::size_t kBlocksPerThread = 16384;

} // namespace

bool CanDecodeBlocks(Format format) { return KindOf(format) != Kind::None; }

unsigned DecodedTexelBytes(Format format) { return TexelBytesOf(KindOf(format)); }

// Neither buffer's size is checked, so both must suit the whole image. An endRow past the image is
// cut back, and a format that is not block-compressed writes nothing.
void DecodeBlockRows(Format format, const std::uint8_t* blocks, std::uint32_t width, std::uint32_t height,
                     std::uint32_t firstRow, std::uint32_t endRow, std::uint8_t* texels) {
    const Kind kind = KindOf(format);
    if (kind != Kind::None) {
        DecodeRowsOf(kind, blocks, width, height, firstRow, std::min(endRow, (height + 3) / 4), texels);
    }
}

// Returns false before writing anything if the format, a pointer or the input size does not fit.
// The output size is not passed in, so `texels` must have room for width * height decoded texels.
bool DecodeBlocks(Format format, const std::uint8_t* blocks, std::size_t blockBytes, std::uint32_t width,
                  std::uint32_t height, std::uint8_t* texels) {
    const Kind kind = KindOf(format);
    if (kind == Kind::None || blocks == nullptr || texels == nullptr) {
        return false;
    }
    const std::uint32_t blocksWide = (width + 3) / 4;
    const std::uint32_t blocksHigh = (height + 3) / 4;
    const std::size_t blockCount = static_cast<std::size_t>(blocksWide) * blocksHigh;
    if (blockBytes < blockCount * BlockBytesOf(kind)) {
        return false;
    }
    // An empty image is a success. Leaving here also keeps the upper limit of the clamp below at 1
    // or more.
    if (blockCount == 0) {
        return true;
    }
    // hardware_concurrency may return 0 when the count is unknown.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // A 512 x 512 image has 16384 blocks and stays on one thread; 4096 x 4096 would allow 64, cut
    // down to the number of cores.
    const std::size_t threads =
        std::clamp<std::size_t>(blockCount / kBlocksPerThread, 1, std::min<std::size_t>(cores, blocksHigh));
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        // Each share ends where the next begins, so no row is missed or done twice: 10 rows on 4
        // threads split into 0-2, 2-5, 5-7 and 7-10, with the end excluded.
        const auto first = static_cast<std::uint32_t>(blocksHigh * t / threads);
        const auto end = static_cast<std::uint32_t>(blocksHigh * (t + 1) / threads);
        try {
            workers.emplace_back(DecodeRowsOf, kind, blocks, width, height, first, end, texels);
        } catch (const std::system_error&) {
            // No thread to be had: this share is decoded here instead.
            DecodeRowsOf(kind, blocks, width, height, first, end, texels);
        }
    }
    // The first share runs here, so the calling thread works too instead of only waiting.
    DecodeRowsOf(kind, blocks, width, height, 0, static_cast<std::uint32_t>(blocksHigh / threads), texels);
    // The workers use the caller's buffers, so they must finish before the return; destroying a
    // thread that was not joined would also end the program.
    for (std::thread& worker : workers) {
        worker.join();
    }
    return true;
}

} // namespace gpu

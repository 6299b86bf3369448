/*
 * Builds image files in memory, decodes them with ReadTarga and compares the result with bytes
 * worked out from the stored pixels. Read wraps a file in a RecordingSource, which can hide the
 * remaining size and notes the largest read asked for, and gathers the outcome in a Decoded.
 * Several tests run with the size both known and unknown, since the outcome must be the same.
 * Together they fix the contract: 32 bits per pixel, blue and red swapped, rows flipped unless
 * keepRowOrder is set, and no large read on the word of a header alone.
 */
#include "support/targa_builder.h"
#include "assets/targa_reader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string TargaFile(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel,
                      const std::string& pixels, const std::string& idField = "") {
    return testing_support::BuildTargaFile(width, height, bitsPerPixel, pixels, idField);
}

// The span points into the string and copies nothing, so the string must outlive it.
std::span<const std::byte> Bytes(const std::string& file) {
    return std::as_bytes(std::span(file.data(), file.size()));
}

// Reads from memory, optionally without telling its size, and records the largest read asked for.
class RecordingSource final : public ByteSource {
public:
    RecordingSource(const std::string& file, bool sizeKnown)
        : m_memory(Bytes(file)), m_left(file.size()), m_sizeKnown(sizeKnown) {}

    std::size_t Read(std::span<std::byte> target) override {
        // Notes the size asked for, not the size delivered: a huge request counts even when the
        // file has only a few bytes left.
        largestRead = std::max(largestRead, target.size());
        const std::size_t read = m_memory.Read(target);
        // Subtracts what was really read, so Remaining stays right after a short read. A 2 x 2
        // file has 18 + 16 = 34 bytes, and 16 remain after the header.
        m_left -= read;
        return read;
    }
    std::optional<std::uint64_t> Remaining() const override {
        return m_sizeKnown ? std::optional<std::uint64_t>(m_left) : std::nullopt;
    }

    std::size_t largestRead = 0;

private:
    MemoryByteSource m_memory;
    std::size_t m_left;
    bool m_sizeKnown;
};

struct Decoded {
    bool ok = false;
    // Starts at -1 so that a size the reader never set differs from a real width of 0.
    std::int32_t width = -1;
    std::int32_t height = -1;
    std::vector<std::uint8_t> pixels;
    std::size_t largestRead = 0;
};

Decoded Read(const std::string& file, bool keepRowOrder, bool sizeKnown = true) {
    RecordingSource source(file, sizeKnown);
    Decoded decoded;
    decoded.ok = ReadTarga(source, keepRowOrder, decoded.width, decoded.height, decoded.pixels);
    decoded.largestRead = source.largestRead;
    return decoded;
}

// Stored BGRA of four distinct pixels P0 P1 / P2 P3, and their RGBA.
const std::string kP0 = "\x01\x02\x03\x04", kP1 = "\x11\x12\x13\x14", kP2 = "\x21\x22\x23\x24",
                  kP3 = "\x31\x32\x33\x34";
// Swaps the first and third bytes and keeps alpha last: stored 01 02 03 04 becomes 03 02 01 04.
std::vector<std::uint8_t> Rgba(const std::string& bgra) {
    return {static_cast<std::uint8_t>(bgra[2]), static_cast<std::uint8_t>(bgra[1]),
            static_cast<std::uint8_t>(bgra[0]), static_cast<std::uint8_t>(bgra[3])};
}
std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(TargaReader, ConvertsToRgbaInEitherRowOrder) {
    const std::string file = TargaFile(2, 2, 32, kP0 + kP1 + kP2 + kP3);
    struct Case {
        bool keepRowOrder;
        bool sizeKnown;
        std::vector<std::uint8_t> expected;
    };
    // With keepRowOrder the stored rows P0 P1 and P2 P3 stay in place; without it P2 P3 comes
    // first. The order of pixels within a row does not change.
    const Case cases[] = {
        {true, true, Concat({Rgba(kP0), Rgba(kP1), Rgba(kP2), Rgba(kP3)})},
        {false, true, Concat({Rgba(kP2), Rgba(kP3), Rgba(kP0), Rgba(kP1)})},
        {true, false, Concat({Rgba(kP0), Rgba(kP1), Rgba(kP2), Rgba(kP3)})},
        {false, false, Concat({Rgba(kP2), Rgba(kP3), Rgba(kP0), Rgba(kP1)})},
    };
    for (const Case& c : cases) {
        const Decoded decoded = Read(file, c.keepRowOrder, c.sizeKnown);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, 2);
        EXPECT_EQ(decoded.height, 2);
        EXPECT_EQ(decoded.pixels, c.expected)
            << "keepRowOrder " << c.keepRowOrder << " sizeKnown " << c.sizeKnown;
    }
}

TEST(TargaReader, ReadsANonPowerOfTwoImage) {
    // The height is odd, so a flip leaves the middle row, 191, where it is. The pixel block has
    // 1056 x 383 x 4 = 1617792 bytes.
    const std::uint16_t width = 1056, height = 383;
    std::string stored(std::size_t{width} * height * 4, '\0');
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The second term keeps distant rows apart. A row has 4224 bytes, so i * 7 alone repeats
        // every second row and rows 0 and 382 would be equal, hiding a missing flip. With it, row
        // 382 starts at byte 1613568 with 393 & 0xFF = 137, while row 0 starts with 0.
        stored[i] = static_cast<char>((i * 7 + i / 4099) & 0xFF);
    }
    for (bool sizeKnown : {true, false}) {
        const Decoded decoded = Read(TargaFile(width, height, 32, stored), false, sizeKnown);
        ASSERT_TRUE(decoded.ok);
        ASSERT_EQ(decoded.pixels.size(), stored.size());
        const std::size_t rowBytes = std::size_t{width} * 4;
        for (std::size_t row : {std::size_t{0}, std::size_t{1}, std::size_t{191}, std::size_t{382}}) {
            for (std::size_t x : {std::size_t{0}, std::size_t{517}, std::size_t{1055}}) {
                const std::size_t out = row * rowBytes + x * 4;
                // Output row 0 comes from stored row 382, row 191 from itself and row 382 from
                // stored row 0.
                const std::size_t in = (height - 1 - row) * rowBytes + x * 4;
                EXPECT_EQ(decoded.pixels[out + 0], static_cast<std::uint8_t>(stored[in + 2]));
                EXPECT_EQ(decoded.pixels[out + 1], static_cast<std::uint8_t>(stored[in + 1]));
                EXPECT_EQ(decoded.pixels[out + 2], static_cast<std::uint8_t>(stored[in + 0]));
                EXPECT_EQ(decoded.pixels[out + 3], static_cast<std::uint8_t>(stored[in + 3]));
            }
        }
    }
}

TEST(TargaReader, FailsOnAnythingButThirtyTwoBitsWithTheSizeAlreadySet) {
    for (int bits : {24, 16, 8, 0, 33}) {
        // The 60 pixel bytes are enough for 3 x 5 pixels at 32 bits, so the failure cannot come
        // from a short file.
        const Decoded decoded =
            Read(TargaFile(3, 5, static_cast<std::uint8_t>(bits), std::string(3 * 5 * 4, 'x')), true);
        EXPECT_FALSE(decoded.ok) << bits;
        EXPECT_EQ(decoded.width, 3) << bits;
        EXPECT_EQ(decoded.height, 5) << bits;
        EXPECT_TRUE(decoded.pixels.empty());
    }
}

// The ID field and the image type are not examined: ID bytes are read as the first pixel bytes, and a
// run-length encoded file is read as raw pixels.
TEST(TargaReader, TakesTheBytesAfterTheHeaderAsPixels) {
    // The image has no pixel bytes of its own, so the four ID bytes fill its single pixel.
    const Decoded withId = Read(TargaFile(1, 1, 32, "", "\x0A\x0B\x0C\x0D"), true);
    ASSERT_TRUE(withId.ok);
    EXPECT_EQ(withId.pixels, (std::vector<std::uint8_t>{0x0C, 0x0B, 0x0A, 0x0D}));

    std::string rle = TargaFile(2, 1, 32, "\x81\x01\x02\x03\x04");
    // Byte 2 of the header is the image type, and 10 marks run-length encoded true colour. A raw 2
    // x 1 image needs 8 bytes: the 5 stored here fail, and three more make it pass.
    rle[2] = 10;
    EXPECT_FALSE(Read(rle, true).ok) << "shorter than its raw size";
    EXPECT_TRUE(Read(rle + "xxx", true).ok);
}

TEST(TargaReader, FailsOnFilesCutShortWithoutAllocatingForTheirHeaders) {
    struct Case {
        const char* what;
        std::string file;
    };
    // The short files miss their end by one byte: 17 of 18 header bytes, 15 of 16 pixel bytes. At
    // 65535 x 65535 the pixel block would be 17179344900 bytes, more than 32 bits can count.
    const Case cases[] = {
        {"an empty file", ""},
        {"a header cut short", TargaFile(1, 1, 32, "").substr(0, 17)},
        {"a pixel block cut short", TargaFile(2, 2, 32, std::string(15, 'x'))},
        {"a header claiming 8192 x 8192", TargaFile(8192, 8192, 32, std::string(64, 'x'))},
        {"a header claiming 65535 x 65535", TargaFile(65535, 65535, 32, std::string(64, 'x'))},
        {"a header claiming 65535 x 8192, just above 2 GiB",
         TargaFile(65535, 8192, 32, std::string(64, 'x'))},
    };
    for (const Case& c : cases) {
        for (bool sizeKnown : {true, false}) {
            const Decoded decoded = Read(c.file, true, sizeKnown);
            EXPECT_FALSE(decoded.ok) << c.what;
            EXPECT_TRUE(decoded.pixels.empty()) << c.what;
            // A read needs a buffer as large as its request, so the largest request shows how much
            // was set aside. The limit of 64 KiB also holds when the source cannot tell its size
            // and the shortage appears only while reading.
            EXPECT_LE(decoded.largestRead, std::size_t{64} << 10) << c.what << " sizeKnown " << sizeKnown;
        }
    }
}

TEST(TargaReader, ReadsAnEmptyImage) {
    // Zero width means zero pixel bytes, so the header alone is a complete file and the read
    // succeeds.
    const Decoded decoded = Read(TargaFile(0, 7, 32, ""), true);
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 0);
    EXPECT_EQ(decoded.height, 7);
    EXPECT_TRUE(decoded.pixels.empty());
}

} // namespace

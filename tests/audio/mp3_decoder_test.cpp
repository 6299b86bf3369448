/*
 * Checks Mp3Decoder on files encoded for the test: exact lengths, seeks, a leading tag, damaged
 * input and input that is no MP3. Most checks decode a file once from start to end with DecodeAll
 * and use that as the reference for what a second decoder gives after a seek or from an altered
 * file. Lengths and positions count frames, while the buffers hold two samples for each frame,
 * hence the factor 2 in the offsets.
 */
#include "audio/mp3_decoder.h"
#include "mp3_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using audio::Mp3Decoder;
using audio_fixtures::EncodeTestMp3;
using audio_fixtures::Mp3Options;

// The view borrows the string, so the string has to outlive it.
std::span<const std::byte> Bytes(const std::string& file) {
    return std::as_bytes(std::span(file.data(), file.size()));
}

std::vector<std::int16_t> DecodeAll(Mp3Decoder& decoder) {
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> chunk(2 * 4096);
    // Read returns the frames it delivered and 0 at the end, which stops the loop. The last chunk
    // may be short, so only frames * 2 samples of it are kept.
    while (const std::size_t frames = decoder.Read(chunk.data(), 4096)) {
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(frames * 2));
    }
    return samples;
}

const std::string& StereoMp3() {
    static const std::string file = EncodeTestMp3(Mp3Options{});
    return file;
}

TEST(Mp3Decoder, OpensAnEncodedFileWithItsExactLength) {
    struct Case {
        const char* name;
        Mp3Options options;
    };
    const Case cases[] = {
        {"stereo 44100", Mp3Options{}},
        {"mono 22050", Mp3Options{.sampleRate = 22050, .channels = 1, .seconds = 1.5, .kilobitsPerSecond = 64}},
        {"stereo 48000", Mp3Options{.sampleRate = 48000, .seconds = 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = EncodeTestMp3(c.options);
        const auto decoder = Mp3Decoder::Open(Bytes(file));
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->SampleRate(), static_cast<std::uint32_t>(c.options.sampleRate));
        const auto frames = static_cast<std::uint64_t>(c.options.seconds * c.options.sampleRate);
        // The length is that of the encoded sound, not a whole number of MPEG frames: 1.5 s at
        // 22050 Hz are 33075 frames, which 576 does not divide.
        EXPECT_EQ(decoder->LengthFrames(), frames);
        const std::vector<std::int16_t> samples = DecodeAll(*decoder);
        // Mono comes out as two samples a frame as well, so those 33075 frames give 66150 samples.
        EXPECT_EQ(samples.size(), frames * 2);
    }
}

TEST(Mp3Decoder, ASeekContinuesWithExactlyTheSamplesOfAFullDecode) {
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"stereo 44100 with info frame", StereoMp3()},
        {"stereo 44100 without info frame", EncodeTestMp3(Mp3Options{.infoTag = false})},
        {"mono 22050", EncodeTestMp3(Mp3Options{.sampleRate = 22050, .channels = 1, .kilobitsPerSecond = 64})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reference = Mp3Decoder::Open(Bytes(c.file));
        ASSERT_NE(reference, nullptr);
        const std::vector<std::int16_t> full = DecodeAll(*reference);
        const std::uint64_t length = reference->LengthFrames();
        ASSERT_EQ(full.size(), 2 * length);

        const auto decoder = Mp3Decoder::Open(Bytes(c.file));
        ASSERT_NE(decoder, nullptr);
        // Frame boundaries of layer III (1152 samples; 576 at 22050 Hz) and of its granules, both sides
        // of them, and positions backwards as well as forwards.
        const std::uint64_t targets[] = {20000, 1, 0, 575, 576, 577, 1151, 1152, 1153, 12345, 30001, 8000, length - 700};
        // One decoder takes all the targets in turn, so each seek starts where the last read
        // ended. After target 0 the 700 frames read leave it at 700, and the seek to 575 goes back
        // by 125. The last target, length - 700, reads exactly up to the end.
        for (const std::uint64_t target : targets) {
            SCOPED_TRACE(target);
            ASSERT_TRUE(decoder->Seek(target));
            EXPECT_EQ(decoder->Tell(), target);
            std::vector<std::int16_t> heard(2 * 700);
            ASSERT_EQ(decoder->Read(heard.data(), 700), 700u);
            const std::vector<std::int16_t> expected(full.begin() + static_cast<std::ptrdiff_t>(2 * target),
                                                     full.begin() + static_cast<std::ptrdiff_t>(2 * (target + 700)));
            EXPECT_EQ(heard, expected);
        }
    }
}

TEST(Mp3Decoder, OfSeeksWithNoDecodingBetweenTheLastCounts) {
    const auto reference = Mp3Decoder::Open(Bytes(StereoMp3()));
    ASSERT_NE(reference, nullptr);
    const std::vector<std::int16_t> full = DecodeAll(*reference);
    const auto decoder = Mp3Decoder::Open(Bytes(StereoMp3()));
    ASSERT_NE(decoder, nullptr);
    // Backwards and forwards, within one MPEG frame and across many.
    const std::vector<std::vector<std::uint64_t>> cases = {
        {11591, 8640}, {8640, 11591}, {40000, 3000, 50000}, {1153, 1152}, {30001, 30001, 0}, {500, 70000, 71000},
    };
    // The decoder is kept from case to case, so the first seek of a case follows a read: the first
    // case ends at 8640 + 1000 = 9640, and the second begins by going back to 8640.
    for (const std::vector<std::uint64_t>& seeks : cases) {
        SCOPED_TRACE(testing::PrintToString(seeks));
        for (const std::uint64_t target : seeks) {
            ASSERT_TRUE(decoder->Seek(target));
        }
        EXPECT_EQ(decoder->Tell(), seeks.back());
        std::vector<std::int16_t> heard(2 * 1000);
        ASSERT_EQ(decoder->Read(heard.data(), 1000), 1000u);
        const auto first = full.begin() + static_cast<std::ptrdiff_t>(2 * seeks.back());
        EXPECT_TRUE(std::equal(heard.begin(), heard.end(), first));
        EXPECT_EQ(decoder->Tell(), seeks.back() + 1000);
    }
}

// The tag is built with an explicit length of 10, because its zero bytes would otherwise end the
// string early. A synch-safe integer holds 7 bits in each byte, so 100 (0x64) fits in the last
// one, and the music starts at byte 110.
TEST(Mp3Decoder, SkipsAnId3TagInFrontOfTheMusic) {
    // ID3v2.3 header: size 100 as a synch-safe integer, then 100 bytes of padding.
    std::string tagged = std::string("ID3\x03\x00\x00\x00\x00\x00\x64", 10) + std::string(100, '\0') + StereoMp3();
    const auto plain = Mp3Decoder::Open(Bytes(StereoMp3()));
    const auto withTag = Mp3Decoder::Open(Bytes(tagged));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(withTag, nullptr);
    EXPECT_EQ(withTag->LengthFrames(), plain->LengthFrames());
    EXPECT_EQ(DecodeAll(*withTag), DecodeAll(*plain));
}

TEST(Mp3Decoder, SeekToTheEndGivesNothingMoreAndBeyondItFails) {
    const auto decoder = Mp3Decoder::Open(Bytes(StereoMp3()));
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->Seek(1000));
    // The end itself is a valid target and one frame past it is not. The refused seek must leave
    // the position at 1000, not move it to the nearest valid one.
    EXPECT_FALSE(decoder->Seek(decoder->LengthFrames() + 1));
    EXPECT_EQ(decoder->Tell(), 1000u);
    ASSERT_TRUE(decoder->Seek(decoder->LengthFrames()));
    std::int16_t sample[2];
    EXPECT_EQ(decoder->Read(sample, 1), 0u);
}

TEST(Mp3Decoder, RefusesWhatIsNotAnMp3) {
    std::mt19937 random(7);
    // The fixed seed makes the bytes the same on each run. The rows below draw from one generator
    // in order, so a random row added before another changes the bytes of the later ones.
    auto randomBytes = [&](std::size_t size) {
        std::string bytes(size, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "\xff"},
        {"zeros", std::string(100000, '\0')},
        {"text", std::string(5000, 'a')},
        {"random 1 KiB", randomBytes(1024)},
        {"random 64 KiB", randomBytes(65536)},
        {"random 1 MiB", randomBytes(1 << 20)},
        {"half a header", StereoMp3().substr(0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mp3Decoder::Open(Bytes(c.bytes)), nullptr);
    }
}

TEST(Mp3Decoder, ATruncatedFilePlaysTheFramesThatAreThere) {
    const auto reference = Mp3Decoder::Open(Bytes(StereoMp3()));
    ASSERT_NE(reference, nullptr);
    const std::vector<std::int16_t> full = DecodeAll(*reference);
    // Cut in the middle of a frame. The info frame no longer matches the file, so the decoder no
    // longer trusts its delay figures and keeps LAME's start-up delay (576 + 529 samples); after it
    // come the samples of the whole file, up to the last complete frame.
    constexpr std::size_t kEncoderDelay = 576 + 529;
    const std::string truncated = StereoMp3().substr(0, StereoMp3().size() / 2 + 101);
    const auto decoder = Mp3Decoder::Open(Bytes(truncated));
    ASSERT_NE(decoder, nullptr);
    const std::vector<std::int16_t> heard = DecodeAll(*decoder);
    EXPECT_EQ(heard.size(), decoder->LengthFrames() * 2);
    // Also guards the unsigned subtraction below, which would wrap if too little had been decoded.
    ASSERT_GT(heard.size(), full.size() / 3);
    ASSERT_LT(heard.size(), full.size());
    // Leaves out the 1105 frames of start-up delay and the last 2 * 1152 frames before the cut,
    // 6818 samples in all. Sample 2210 of what was heard is then compared with sample 0 of the
    // full decode, and so on.
    const std::size_t compared = heard.size() - 2 * (kEncoderDelay + 2 * 1152);
    EXPECT_TRUE(std::equal(heard.begin() + 2 * kEncoderDelay,
                           heard.begin() + static_cast<std::ptrdiff_t>(2 * kEncoderDelay + compared), full.begin()));
}

} // namespace

/*
 * Checks the stream layer through its offline device, where music advances only when a test asks
 * for frames, so every expectation can be exact to the sample. The expected output comes from
 * decoding the same MP3 directly with Mp3Decoder and cutting frames out of the result. The layer
 * is global state, so the fixture class pairs Init with Free around its tests and the one plain
 * test does so itself. A frame is two 16-bit samples, which is why frame numbers are doubled for
 * buffers and multiplied by four for byte positions.
 */
#include "audio/mp3_decoder.h"
#include "audio/stream_layer.h"
#include "mp3_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

using audio_fixtures::EncodeTestMp3;
using audio_fixtures::Mp3Options;

// The result is a view into the string, not a copy, so it is valid only while the string lives
// unchanged.
std::span<const std::byte> Bytes(const std::string& file) {
    return std::as_bytes(std::span(file.data(), file.size()));
}

// Encoded on first use and then shared. The other options keep their defaults, so this is 44100
// frames at 44100 Hz, or 176400 bytes once decoded.
const std::string& StereoMp3() {
    static const std::string file = EncodeTestMp3(Mp3Options{.seconds = 1.0});
    return file;
}

// Differs from the output in both rate and channel count. It has 1.5 * 22050 = 33075 frames, which
// the layer counts as 132300 bytes because mono is reckoned as stereo too.
const std::string& MonoMp3At22050() {
    static const std::string file =
        EncodeTestMp3(Mp3Options{.sampleRate = 22050, .channels = 1, .seconds = 1.5, .kilobitsPerSecond = 64});
    return file;
}

std::vector<std::int16_t> FullDecode(const std::string& file) {
    const auto decoder = audio::Mp3Decoder::Open(Bytes(file));
    std::vector<std::int16_t> all(decoder->LengthFrames() * 2);
    decoder->Read(all.data(), decoder->LengthFrames());
    return all;
}

// Copies without a bounds check, so firstFrame + frames must not exceed the decoded length.
// Slice(full, 700, 1000) takes samples 1400 up to, but not including, 3400.
std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& samples, std::size_t firstFrame, std::size_t frames) {
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(2 * firstFrame);
    return {first, first + static_cast<std::ptrdiff_t>(2 * frames)};
}

std::vector<std::int16_t> Silence(std::size_t frames) {
    return std::vector<std::int16_t>(2 * frames, 0);
}

// Rendering moves every playing stream on, so each call continues where the last one ended. A test
// may therefore call this just to advance the music and drop the result.
std::vector<std::int16_t> Heard(std::size_t frames) {
    std::vector<std::int16_t> samples(2 * frames);
    EXPECT_TRUE(audio::RenderOffline(samples));
    return samples;
}

// Tests leave their streams open, apart from one freed on purpose, and rely on Free to end them
// before the next test's Init.
class OfflineOutput : public ::testing::Test {
protected:
    OfflineOutput() { EXPECT_TRUE(audio::Init(audio::kOfflineDevice, 44100)); }
    ~OfflineOutput() override { audio::Free(); }
};

// A plain test rather than one on the fixture, because its first checks need a layer that is not
// initialised. It must also end with the layer freed, or the Init of later tests would be refused.
TEST(StreamLayer, InitialisesOnceAndFreesOnce) {
    EXPECT_FALSE(audio::Free());
    EXPECT_EQ(audio::CreateStreamFromMemory(Bytes(StereoMp3())), 0u);
    std::int16_t frame[2];
    EXPECT_FALSE(audio::RenderOffline(frame));
    // A rate of zero is refused and must leave nothing half open, since the Init that follows has
    // to succeed.
    EXPECT_FALSE(audio::Init(audio::kOfflineDevice, 0));

    ASSERT_TRUE(audio::Init(audio::kOfflineDevice, 44100));
    EXPECT_FALSE(audio::Init(audio::kOfflineDevice, 44100));
    EXPECT_FALSE(audio::Init(audio::kDefaultDevice, 44100));
    EXPECT_TRUE(audio::RenderOffline(frame));
    // Three samples are a frame and a half, and only whole frames can be rendered.
    std::int16_t halfFrame[3];
    EXPECT_FALSE(audio::RenderOffline(halfFrame));
    EXPECT_TRUE(audio::Free());
    EXPECT_FALSE(audio::Free());
}

TEST_F(OfflineOutput, CallsOnAStreamThatIsNotThereFailAndChangeNothing) {
    const audio::StreamHandle freed = audio::CreateStreamFromMemory(Bytes(StereoMp3()));
    ASSERT_NE(freed, 0u);
    ASSERT_TRUE(audio::FreeStream(freed));
    // Created after the other stream was freed, so that a layer which handed the same handle out
    // again would be caught: calls on the freed handle would then reach this stream and succeed.
    const audio::StreamHandle live = audio::CreateStreamFromMemory(Bytes(StereoMp3()));
    ASSERT_NE(live, 0u);
    // Three ways for a stream to be missing: the zero that a failed creation returns, a handle
    // that was valid once, and one far beyond those handed out.
    for (const audio::StreamHandle handle : {audio::StreamHandle{0}, freed, live + 1000}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(audio::SecondsToBytes(handle, 1.0), audio::kNoPosition);
        EXPECT_FALSE(audio::SetPosition(handle, 0));
        EXPECT_FALSE(audio::Play(handle));
        EXPECT_FALSE(audio::Pause(handle));
        EXPECT_FALSE(audio::Stop(handle));
        EXPECT_FALSE(audio::FreeStream(handle));
        EXPECT_EQ(audio::GetState(handle), audio::StreamState::Stopped);
        EXPECT_EQ(audio::GetPosition(handle), 0u);
        EXPECT_EQ(audio::GetLength(handle), 0u);
    }
    // The live stream was never played, so silence and the Stopped state show that none of the
    // refused calls reached it.
    EXPECT_EQ(Heard(500), Silence(500));
    EXPECT_EQ(audio::GetState(live), audio::StreamState::Stopped);
}

TEST_F(OfflineOutput, SecondsCountAsSixteenBitStereoAtTheStreamsOwnRate) {
    const std::string at48000 = EncodeTestMp3(Mp3Options{.sampleRate = 48000, .seconds = 0.5});
    const audio::StreamHandle stereo = audio::CreateStreamFromMemory(Bytes(StereoMp3()));
    const audio::StreamHandle mono = audio::CreateStreamFromMemory(Bytes(MonoMp3At22050()));
    const audio::StreamHandle fast = audio::CreateStreamFromMemory(Bytes(at48000));
    struct Case {
        audio::StreamHandle stream;
        double seconds;
        std::uint64_t bytes;
    };
    // The bytes are whole frames at the stream's own rate times four, for mono as well. For the
    // mono file 0.25 s is 5512.5 frames, cut to 5512, which gives 22048 bytes. The 100 s case
    // shows that the stream's length does not limit the conversion, while negative and non-finite
    // times have no position.
    const Case cases[] = {
        {stereo, 0.0, 0},
        {stereo, 1.0, 176400},
        {stereo, 0.5, 88200},
        {stereo, 100.0, 17640000},
        {stereo, 1.5 / 44100, 4}, // rounded down to a whole frame
        {mono, 1.0, 88200},
        {mono, 0.25, 22048},
        {fast, 0.25, 48000},
        {stereo, -0.001, audio::kNoPosition},
        {stereo, std::numeric_limits<double>::quiet_NaN(), audio::kNoPosition},
        {stereo, std::numeric_limits<double>::infinity(), audio::kNoPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(audio::SecondsToBytes(c.stream, c.seconds), c.bytes);
    }
    EXPECT_DOUBLE_EQ(audio::BytesToSeconds(stereo, 176400), 1.0);
    // Seven bytes hold one whole frame, and the three left over are ignored.
    EXPECT_DOUBLE_EQ(audio::BytesToSeconds(stereo, 7), 1.0 / 44100);
    EXPECT_DOUBLE_EQ(audio::BytesToSeconds(mono, 88200), 1.0);
    EXPECT_DOUBLE_EQ(audio::BytesToSeconds(fast, 48000), 0.25);
    EXPECT_EQ(audio::BytesToSeconds(0, 48000), -1.0);
    EXPECT_EQ(audio::GetLength(stereo), 176400u);
    EXPECT_EQ(audio::GetLength(mono), 132300u);
}

TEST_F(OfflineOutput, PlayPauseAndStopKeepThePosition) {
    const std::vector<std::int16_t> full = FullDecode(StereoMp3());
    const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(StereoMp3()));
    ASSERT_NE(stream, 0u);
    EXPECT_FALSE(audio::Pause(stream)); // not playing
    ASSERT_TRUE(audio::Play(stream));
    EXPECT_TRUE(audio::Play(stream)); // playing already: nothing changes
    EXPECT_EQ(Heard(1000), Slice(full, 0, 1000));
    EXPECT_EQ(audio::GetPosition(stream), 4000u);

    ASSERT_TRUE(audio::Pause(stream));
    EXPECT_EQ(audio::GetState(stream), audio::StreamState::Paused);
    // Silence during a pause does not use up music: after these 300 frames the stream resumes at
    // frame 1000, not 1300.
    EXPECT_EQ(Heard(300), Silence(300));
    ASSERT_TRUE(audio::Play(stream));
    EXPECT_EQ(Heard(1000), Slice(full, 1000, 1000));

    ASSERT_TRUE(audio::Stop(stream));
    EXPECT_EQ(audio::GetState(stream), audio::StreamState::Stopped);
    // Stop does not rewind. Two blocks of 1000 frames were heard, so the position is 2000 * 4 =
    // 8000 bytes, and the next Play goes on from there.
    EXPECT_EQ(audio::GetPosition(stream), 8000u);
    EXPECT_EQ(Heard(300), Silence(300));
    ASSERT_TRUE(audio::Play(stream));
    EXPECT_EQ(Heard(1000), Slice(full, 2000, 1000));

    // A position that is not on a frame boundary is rounded down to one.
    ASSERT_TRUE(audio::SetPosition(stream, 4 * 12345 + 3));
    EXPECT_EQ(audio::GetState(stream), audio::StreamState::Playing);
    EXPECT_EQ(Heard(1000), Slice(full, 12345, 1000));
}

TEST_F(OfflineOutput, APositionBeyondTheEndIsRefusedAndTheStreamGoesOn) {
    const std::vector<std::int16_t> full = FullDecode(StereoMp3());
    const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(StereoMp3()));
    ASSERT_TRUE(audio::Play(stream));
    Heard(700);
    // One frame past the end is already too far. The next line tries kNoPosition, the value
    // SecondsToBytes gives for a bad time, so a failed conversion passed straight on is refused as
    // well.
    EXPECT_FALSE(audio::SetPosition(stream, audio::GetLength(stream) + 4));
    EXPECT_FALSE(audio::SetPosition(stream, audio::kNoPosition));
    EXPECT_EQ(audio::GetPosition(stream), 2800u);
    EXPECT_EQ(Heard(1000), Slice(full, 700, 1000));
}

TEST_F(OfflineOutput, AStreamStopsByItselfAtTheEndOfTheMusic) {
    const std::vector<std::int16_t> full = FullDecode(StereoMp3());
    const std::size_t length = full.size() / 2;
    const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(StereoMp3()));
    ASSERT_TRUE(audio::SetPosition(stream, 4 * (length - 300)));
    ASSERT_TRUE(audio::Play(stream));
    std::vector<std::int16_t> expected = Slice(full, length - 300, 300);
    // The block asked for is longer than the music left: 300 frames of music, then 700 frames of
    // zeros.
    expected.resize(2 * 1000, 0);
    EXPECT_EQ(Heard(1000), expected);
    EXPECT_EQ(audio::GetState(stream), audio::StreamState::Stopped);
    EXPECT_EQ(audio::GetPosition(stream), 4 * length);

    // Play is accepted at the end but does not start over, so nothing is heard until the position
    // is set back to zero.
    ASSERT_TRUE(audio::Play(stream));
    EXPECT_EQ(Heard(500), Silence(500));
    ASSERT_TRUE(audio::SetPosition(stream, 0));
    ASSERT_TRUE(audio::Play(stream));
    EXPECT_EQ(Heard(500), Slice(full, 0, 500));
}

TEST_F(OfflineOutput, PlayingStreamsAreMixedAndClippedToSixteenBits) {
    const std::vector<std::int16_t> full = FullDecode(StereoMp3());
    // Two streams at the start and one further on.
    for (const std::uint64_t frame : {0u, 0u, 20000u}) {
        const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(StereoMp3()));
        ASSERT_TRUE(audio::SetPosition(stream, 4 * frame));
        ASSERT_TRUE(audio::Play(stream));
    }
    const std::vector<std::int16_t> heard = Heard(4000);
    bool clipped = false;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // The two streams at the start add the same sample twice, and the third adds the one 20000
        // frames further on. The full sum is formed before it is clamped: 15000 + 15000 + 5000 =
        // 35000 is heard as 32767.
        const int sum = 2 * full[i] + full[2 * 20000 + i];
        clipped = clipped || sum > 32767 || sum < -32768;
        ASSERT_EQ(heard[i], std::clamp(sum, -32768, 32767)) << i;
    }
    EXPECT_TRUE(clipped); // the fixture is loud enough for three copies to exceed the range
}

TEST_F(OfflineOutput, AStreamAtAnotherRateIsConvertedToTheOutputRate) {
    const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(MonoMp3At22050()));
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(audio::Play(stream));
    std::vector<std::int16_t> heard;
    // The limit of 3 s, twice the length of the music, makes a stream that never stops fail the
    // next check instead of hanging the test.
    while (audio::GetState(stream) == audio::StreamState::Playing && heard.size() < 2 * 44100 * 3) {
        const std::vector<std::int16_t> block = Heard(1024);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    EXPECT_EQ(audio::GetState(stream), audio::StreamState::Stopped);
    // 1.5 s of music lasts 1.5 s at the output rate: the last sound is heard close to 66150 frames.
    std::size_t lastSound = heard.size() / 2;
    // Drops trailing frames only while both sides are zero, which removes the silence that fills
    // the last block after the music ends.
    while (lastSound > 0 && heard[2 * lastSound - 1] == 0 && heard[2 * lastSound - 2] == 0) {
        --lastSound;
    }
    // Doubling the rate turns 33075 frames into 66150. The tolerance of 100 frames, about 2 ms,
    // allows for the conversion and for quiet samples at the very end.
    EXPECT_NEAR(static_cast<double>(lastSound), 66150.0, 100.0);
    // The mono music is on both sides alike.
    for (std::size_t frame = 0; frame < heard.size() / 2; ++frame) {
        ASSERT_EQ(heard[2 * frame], heard[2 * frame + 1]) << frame;
    }
    // Its loudness survives the conversion (the fixture's level is about 0.3 of full scale).
    double energy = 0.0;
    // Measures the root mean square over the first second, both sides together, which lies well
    // inside the 1.5 s of music. The bound of 3000 is about 0.09 of full scale.
    for (std::size_t i = 0; i < 2 * 44100; ++i) {
        energy += static_cast<double>(heard[i]) * heard[i];
    }
    EXPECT_GT(std::sqrt(energy / (2 * 44100)), 3000.0);
}

} // namespace

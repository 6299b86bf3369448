/*
 * Checks that AudioVisualSync keeps its clock and the playing position of the music in step, with
 * no sound device and no real time. The MusicClock fixture opens the offline output, puts in a
 * clock that reads m_now and mounts a zip built in memory. A test steps m_now and calls
 * AdvanceClock to move the demo time, and calls Heard to pull samples from the stream. The two are
 * independent, so a test that wants them to agree moves both by the same amount. What was heard is
 * compared with a plain decode of the same file.
 */
#include "archive/archive.h"
#include "audio/audio_visual_sync.h"
#include "audio/mp3_decoder.h"
#include "audio/steady_clock.h"
#include "audio/stream_layer.h"
#include "mp3_fixture.h"
#include "support/message_capture.h"
#include "zip_pack.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using audio_fixtures::EncodeTestMp3;
using audio_fixtures::Mp3Options;
using testing_support::MessageCapture;
using testing_support::ShownMessage;

constexpr std::int64_t kMillisecond = 1'000'000;

const std::string& Music() {
    static const std::string file = EncodeTestMp3(Mp3Options{.seconds = 3.0});
    return file;
}

// The whole music as a plain decode from the start: what every position is compared against.
const std::vector<std::int16_t>& FullDecode() {
    static const std::vector<std::int16_t> samples = [] {
        const auto decoder = audio::Mp3Decoder::Open(std::as_bytes(std::span(Music().data(), Music().size())));
        // Two samples, left and right, to each frame: 3 s at 44100 Hz are 132300 frames and 264600
        // samples.
        std::vector<std::int16_t> all(decoder->LengthFrames() * 2);
        decoder->Read(all.data(), decoder->LengthFrames());
        return all;
    }();
    return samples;
}

// Cuts `frames` stereo frames out of the full decode. The time is cut to a whole frame before it
// is doubled, so the slice starts on a left sample: 0.5 s is frame 22050, sample 44100. There is
// no range check, so the start and the length together must stay within the 3 s of music.
std::vector<std::int16_t> FullDecodeFrom(double seconds, std::size_t frames) {
    const auto first = static_cast<std::ptrdiff_t>(2 * static_cast<std::size_t>(seconds * 44100));
    return {FullDecode().begin() + first, FullDecode().begin() + first + static_cast<std::ptrdiff_t>(2 * frames)};
}

std::vector<std::int16_t> Silence(std::size_t frames) {
    return std::vector<std::int16_t>(2 * frames, 0);
}

// An offline output, a hand-stepped clock and an archive holding (or not) the music.
class MusicClock : public ::testing::Test {
protected:
    // The clock reads m_now through `this`, so m_now has to stay declared before m_clock: members
    // are initialised in the order of their declaration.
    MusicClock() : m_clock([this] { return m_now; }) {
        audio::Init(audio::kOfflineDevice, kMusicOutputRate);
    }
    ~MusicClock() override {
        audio::Free();
        Unmount();
    }

    static void Unmount() {
        if (PHYSFS_isInit() != 0) {
            UnmountArchive();
        }
    }

    // With nullopt the archive still mounts but has no music entry, which is a different case from
    // an entry of zero bytes (an empty string).
    void MountMusic(std::optional<std::string> music) {
        std::vector<pack::ZipEntry> entries{{"dat/", ""}, {"dat/other.txt", "not music"}};
        if (music) {
            entries.push_back({kMusicFileName, *music});
        }
        std::string error;
        ASSERT_TRUE(pack::BuildZip(entries, m_archive, error)) << error;
        ASSERT_TRUE(MountArchiveBytes(std::as_bytes(std::span(m_archive.data(), m_archive.size()))));
    }

    // A clock with the music loaded.
    void Load(AudioVisualSync& sync) {
        MountMusic(Music());
        ASSERT_TRUE(sync.LoadMusic());
    }

    // Pulls the next `frames` stereo frames from the offline output. While the music plays this
    // moves it on by that much; m_now is not touched.
    static std::vector<std::int16_t> Heard(std::size_t frames) {
        std::vector<std::int16_t> samples(2 * frames);
        EXPECT_TRUE(audio::RenderOffline(samples));
        return samples;
    }

    std::int64_t m_now = 5'000 * kMillisecond;
    audio::ScopedClockOverride m_clock;
    std::string m_archive;
};

TEST_F(MusicClock, StartsWaitingWithNothingLoaded) {
    const AudioVisualSync sync;
    EXPECT_EQ(sync.m_stream, 0u);
    EXPECT_EQ(sync.m_lastTick, m_now);
    EXPECT_EQ(sync.m_deltaTime, 0.0);
    EXPECT_EQ(sync.m_demoTime, 0.0);
    EXPECT_FALSE(sync.m_started);
    EXPECT_FALSE(sync.m_paused);
    EXPECT_TRUE(sync.m_musicData.empty());
}

TEST_F(MusicClock, LoadMusicKeepsTheWholeFileAndMakesAStoppedStream) {
    AudioVisualSync sync;
    Load(sync);
    EXPECT_EQ(std::string(sync.m_musicData.begin(), sync.m_musicData.end()), Music());
    EXPECT_NE(sync.m_stream, 0u);
    EXPECT_EQ(audio::GetState(sync.m_stream), audio::StreamState::Stopped);
    EXPECT_EQ(Heard(1000), Silence(1000));
}

// Until PlayFrom, an advance changes nothing, not even m_lastTick. PlayFrom takes the tick afresh,
// so the wait does not show up in the first step.
TEST_F(MusicClock, WaitingClockStandsStill) {
    AudioVisualSync sync;
    Load(sync);
    const std::int64_t lastTick = sync.m_lastTick;
    m_now += 40 * kMillisecond;
    sync.AdvanceClock();
    EXPECT_EQ(sync.m_deltaTime, 0.0);
    EXPECT_EQ(sync.m_demoTime, 0.0);
    EXPECT_EQ(sync.m_lastTick, lastTick);
}

// Each step is the elapsed time cut to whole microseconds: 16'666'667 ns give 16'666 us, so
// 0.016666 s. The tick still moves to m_now in full, so the 667 ns left over are dropped and not
// carried into the next step.
TEST_F(MusicClock, RunningClockAdvancesByWholeMicroseconds) {
    struct Case {
        std::int64_t elapsedNanoseconds;
        double step;
    };
    const Case cases[] = {
        {16'666'667, 0.016666},
        {999, 0.0},
        {1'000, 0.000001},
        {1'000'000'000, 1.0},
        {-1'999, -0.000001}, // a clock stepped back by hand truncates toward zero
    };
    AudioVisualSync sync;
    Load(sync);
    sync.PlayFrom(0.0);
    double expectedTime = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsedNanoseconds);
        m_now += c.elapsedNanoseconds;
        sync.AdvanceClock();
        expectedTime += c.step;
        EXPECT_DOUBLE_EQ(sync.m_deltaTime, c.step);
        EXPECT_DOUBLE_EQ(sync.m_demoTime, expectedTime);
        EXPECT_EQ(sync.m_lastTick, m_now);
    }
}

TEST_F(MusicClock, PlayFromStartsMusicAndClockTogether) {
    AudioVisualSync sync;
    Load(sync);
    m_now += 3 * kMillisecond;
    sync.m_deltaTime = 0.25;
    sync.PlayFrom(0.0);
    EXPECT_TRUE(sync.m_started);
    EXPECT_FALSE(sync.m_paused);
    EXPECT_EQ(sync.m_demoTime, 0.0);
    EXPECT_EQ(sync.m_deltaTime, 0.25); // left for the next advance to replace
    EXPECT_EQ(sync.m_lastTick, m_now);
    EXPECT_EQ(audio::GetState(sync.m_stream), audio::StreamState::Playing);
    EXPECT_EQ(Heard(4410), FullDecodeFrom(0.0, 4410));
}

TEST_F(MusicClock, AfterPlayFromTheNextSamplesHeardAreThoseAtThatTime) {
    AudioVisualSync sync;
    Load(sync);
    sync.PlayFrom(0.0);
    Heard(5000);
    // Forwards and backwards, on and off MPEG frame boundaries (1152 samples = 26.12 ms).
    for (const double seconds : {2.0, 0.5, 1.25, 0.0, 1152.0 / 44100, 2.75, 1.0 / 44100}) {
        SCOPED_TRACE(seconds);
        sync.PlayFrom(seconds);
        EXPECT_EQ(sync.m_demoTime, seconds);
        EXPECT_EQ(Heard(2000), FullDecodeFrom(seconds, 2000));
    }
}

// A seek the stream cannot follow changes the demo time only. The 441 frames heard after 1.0 s are
// 0.01 s, so the music goes on from 1.01 s although the time says 100.
TEST_F(MusicClock, SeekingBeyondTheEndSetsTheTimeAndLeavesTheMusicWhereItWas) {
    AudioVisualSync sync;
    Load(sync);
    sync.PlayFrom(1.0);
    Heard(441);
    sync.PlayFrom(100.0);
    EXPECT_EQ(sync.m_demoTime, 100.0);
    EXPECT_EQ(Heard(1000), FullDecodeFrom(1.01, 1000));
}

TEST_F(MusicClock, PauseWaitResumeContinuesWithoutAJump) {
    AudioVisualSync sync;
    Load(sync);
    sync.PlayFrom(0.0);
    m_now += 500 * kMillisecond;
    sync.AdvanceClock();
    Heard(22050);

    sync.TogglePause();
    EXPECT_TRUE(sync.m_paused);
    EXPECT_EQ(audio::GetState(sync.m_stream), audio::StreamState::Paused);
    m_now += 7'000 * kMillisecond;
    sync.AdvanceClock();
    EXPECT_EQ(sync.m_deltaTime, 0.0);
    EXPECT_EQ(sync.m_demoTime, 0.5);
    EXPECT_EQ(Heard(1000), Silence(1000));

    // The pause lasts 8 s on the clock in all. Resuming sets the tick to now, so the next step is
    // only the 20 ms after it and the time goes from 0.5 to 0.52.
    m_now += 1'000 * kMillisecond;
    sync.TogglePause();
    EXPECT_FALSE(sync.m_paused);
    EXPECT_EQ(sync.m_lastTick, m_now);
    m_now += 20 * kMillisecond;
    sync.AdvanceClock();
    EXPECT_DOUBLE_EQ(sync.m_deltaTime, 0.02);
    EXPECT_DOUBLE_EQ(sync.m_demoTime, 0.52);
    EXPECT_EQ(Heard(1000), FullDecodeFrom(0.5, 1000));
}

TEST_F(MusicClock, SeekingWhilePausedMovesPositionAndTimeWithoutPlaying) {
    AudioVisualSync sync;
    Load(sync);
    sync.PlayFrom(0.0);
    Heard(1000);
    sync.TogglePause();
    sync.PlayFrom(2.0);
    EXPECT_TRUE(sync.m_paused);
    EXPECT_EQ(sync.m_demoTime, 2.0);
    EXPECT_EQ(audio::GetState(sync.m_stream), audio::StreamState::Paused);
    // Positions are in bytes, 4 to a stereo frame of 16-bit samples: 2 s are 88200 frames or
    // 352800 bytes.
    EXPECT_EQ(audio::GetPosition(sync.m_stream), 2u * 44100 * 4);
    m_now += 100 * kMillisecond;
    sync.AdvanceClock();
    EXPECT_EQ(sync.m_demoTime, 2.0);
    EXPECT_EQ(Heard(1000), Silence(1000));
    sync.TogglePause();
    EXPECT_EQ(Heard(1000), FullDecodeFrom(2.0, 1000));
}

TEST_F(MusicClock, RestartWhilePausedStaysPausedAtZero) {
    AudioVisualSync sync;
    Load(sync);
    sync.PlayFrom(1.5);
    m_now += 16 * kMillisecond;
    sync.AdvanceClock();
    Heard(3000);
    sync.TogglePause();
    m_now += 50 * kMillisecond;
    sync.Restart();
    EXPECT_TRUE(sync.m_paused);
    EXPECT_TRUE(sync.m_started);
    EXPECT_EQ(sync.m_demoTime, 0.0);
    EXPECT_EQ(sync.m_deltaTime, 0.0);
    EXPECT_EQ(sync.m_lastTick, m_now);
    EXPECT_EQ(audio::GetPosition(sync.m_stream), 0u);
    EXPECT_EQ(Heard(1000), Silence(1000));
    sync.TogglePause();
    EXPECT_EQ(Heard(1000), FullDecodeFrom(0.0, 1000));
}

TEST_F(MusicClock, RestartWhileRunningRewindsAndKeepsPlaying) {
    AudioVisualSync sync;
    Load(sync);
    sync.PlayFrom(2.0);
    m_now += 300 * kMillisecond;
    sync.AdvanceClock();
    Heard(5000);
    sync.Restart();
    EXPECT_FALSE(sync.m_paused);
    EXPECT_EQ(sync.m_demoTime, 0.0);
    EXPECT_EQ(sync.m_deltaTime, 0.0);
    EXPECT_EQ(Heard(3000), FullDecodeFrom(0.0, 3000));
    m_now += 10 * kMillisecond;
    sync.AdvanceClock();
    EXPECT_DOUBLE_EQ(sync.m_demoTime, 0.01);
}

// Before PlayFrom, Restart only resets the clock and TogglePause does nothing, so neither sets off
// the music. The time and the step are written by hand because a waiting clock leaves both at
// zero, and the reset would not show.
TEST_F(MusicClock, RestartAndPauseBeforeTheStartTouchNoMusic) {
    AudioVisualSync sync;
    Load(sync);
    sync.m_demoTime = 3.0;
    sync.m_deltaTime = 0.5;
    m_now += 70 * kMillisecond;
    sync.Restart();
    EXPECT_EQ(sync.m_demoTime, 0.0);
    EXPECT_EQ(sync.m_deltaTime, 0.0);
    EXPECT_EQ(sync.m_lastTick, m_now);
    sync.TogglePause();
    EXPECT_FALSE(sync.m_paused);
    EXPECT_FALSE(sync.m_started);
    EXPECT_EQ(audio::GetState(sync.m_stream), audio::StreamState::Stopped);
    EXPECT_EQ(Heard(2000), Silence(2000));
}

TEST_F(MusicClock, MusicThatCannotBeLoadedIsReportedAndTheClockRunsSilent) {
    std::mt19937 random(3);
    std::string noise(50'000, '\0');
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    struct Case {
        const char* name;
        std::optional<std::string> file;
        ShownMessage message;
    };
    const Case cases[] = {
        {"missing", std::nullopt, {nullptr, "dat/vertical-cosmos_34.mp3 doesn't exist", "AudioVisualSync"}},
        {"empty", "", {nullptr, "BASS_StreamCreateFile failed.", "Scene"}},
        {"random bytes", noise, {nullptr, "BASS_StreamCreateFile failed.", "Scene"}},
        {"cut inside the first frame", Music().substr(0, 300), {nullptr, "BASS_StreamCreateFile failed.", "Scene"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old archive has to go first, since MountMusic refills m_archive, the buffer that
        // archive was mounted from.
        Unmount();
        MountMusic(c.file);
        // On the first pass the fixture's output is still open and is freed before the new Init.
        // On later passes the destructor of the previous sync has already freed it, so without
        // this Init there would be no output.
        audio::Free();
        audio::Init(audio::kOfflineDevice, kMusicOutputRate);
        AudioVisualSync sync;
        MessageCapture capture;
        EXPECT_FALSE(sync.LoadMusic());
        EXPECT_EQ(capture.Messages(), std::vector<ShownMessage>{c.message});
        EXPECT_EQ(sync.m_stream, 0u);

        // With stream 0 the controls still have to work on the clock alone: 250 ms give 0.25 s,
        // and the pause, restart and resume that follow leave it running in silence.
        sync.PlayFrom(0.0);
        m_now += 250 * kMillisecond;
        sync.AdvanceClock();
        EXPECT_DOUBLE_EQ(sync.m_demoTime, 0.25);
        sync.TogglePause();
        sync.Restart();
        sync.TogglePause();
        sync.PlayFrom(1.0);
        EXPECT_EQ(sync.m_demoTime, 1.0);
        EXPECT_EQ(Heard(1000), Silence(1000));
    }
}

TEST_F(MusicClock, LoadingAgainReplacesTheMusic) {
    AudioVisualSync sync;
    Load(sync);
    const audio::StreamHandle first = sync.m_stream;
    ASSERT_TRUE(sync.LoadMusic());
    EXPECT_NE(sync.m_stream, first);
    // A stream that was never played is Stopped too, so the state alone proves little; it is the
    // length of 0 that tells the old handle from a live one.
    EXPECT_EQ(audio::GetState(first), audio::StreamState::Stopped);
    EXPECT_EQ(audio::GetLength(first), 0u); // gone from the output
    sync.PlayFrom(0.5);
    EXPECT_EQ(Heard(1000), FullDecodeFrom(0.5, 1000));
}

TEST_F(MusicClock, DestructionFreesTheOutput) {
    {
        AudioVisualSync sync;
        Load(sync);
        sync.PlayFrom(0.0);
    }
    // One stereo frame is enough to ask for. The render fails because the destructor of sync has
    // closed the output, and the Init after it can succeed for the same reason.
    std::int16_t samples[2];
    EXPECT_FALSE(audio::RenderOffline(samples));
    EXPECT_TRUE(audio::Init(audio::kOfflineDevice, kMusicOutputRate));
}

} // namespace

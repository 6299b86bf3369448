// The real-time output through SDL's audio drivers: "dummy" (plays into nothing, in real time),
// "disk" (writes what is played to a file) and a driver name that does not exist (no audio device).
#include "archive/archive.h"
#include "audio/audio_visual_sync.h"
#include "audio/mp3_decoder.h"
#include "audio/stream_layer.h"
#include "mp3_fixture.h"
#include "support/message_capture.h"
#include "support/temp_dir.h"
#include "zip_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using audio_fixtures::EncodeTestMp3;
using audio_fixtures::Mp3Options;
using testing_support::MessageCapture;
using testing_support::ShownMessage;

std::span<const std::byte> Bytes(const std::string& file) {
    return std::as_bytes(std::span(file.data(), file.size()));
}

const std::string& Music() {
    static const std::string file = EncodeTestMp3(Mp3Options{.seconds = 2.0});
    return file;
}

// Sets an environment variable while it lives and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_previous = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_previous) {
            setenv(m_name, m_previous->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

// Waits, at most a few seconds, until the stream has been played past `bytes`.
bool WaitForPosition(audio::StreamHandle stream, std::uint64_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio::GetPosition(stream) < bytes) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AudioDevice, WithoutADeviceNothingIsInitialisedAndTheMusicIsReportedMissing) {
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-audio-driver");
    EXPECT_FALSE(audio::Init(audio::kDefaultDevice, 44100));
    EXPECT_EQ(audio::CreateStreamFromMemory(Bytes(Music())), 0u);
    EXPECT_FALSE(audio::Free());

    std::string archive;
    std::string error;
    ASSERT_TRUE(pack::BuildZip({{"dat/", ""}, {kMusicFileName, Music()}}, archive, error)) << error;
    ASSERT_TRUE(MountArchiveBytes(Bytes(archive)));
    {
        AudioVisualSync sync;
        MessageCapture capture;
        EXPECT_FALSE(sync.LoadMusic());
        EXPECT_EQ(capture.Messages(),
                  (std::vector<ShownMessage>{{nullptr, "BASS_StreamCreateFile failed.", "Scene"}}));
        EXPECT_EQ(sync.m_musicData.size(), Music().size());
        sync.PlayFrom(0.0);
        sync.TogglePause();
        sync.Restart();
        EXPECT_TRUE(sync.m_started);
        EXPECT_TRUE(sync.m_paused);
    }
    UnmountArchive();
}

TEST(AudioDevice, TheDummyDevicePlaysInRealTimeAndCanBeFreedWhilePlaying) {
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(audio::Init(audio::kDefaultDevice, 44100));
    EXPECT_FALSE(audio::Init(audio::kDefaultDevice, 44100));
    std::int16_t frame[2];
    EXPECT_FALSE(audio::RenderOffline(frame)); // only the offline device is pulled by hand
    const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(Music()));
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(audio::Play(stream));
    EXPECT_TRUE(WaitForPosition(stream, 4 * 4410));
    EXPECT_EQ(audio::GetState(stream), audio::StreamState::Playing);
    EXPECT_TRUE(audio::Free());
    EXPECT_EQ(audio::GetState(stream), audio::StreamState::Stopped);
    // And the device opens again afterwards.
    ASSERT_TRUE(audio::Init(audio::kDefaultDevice, 44100));
    EXPECT_TRUE(audio::Free());
}

TEST(AudioDevice, TheDiskDeviceWritesExactlyTheSamplesAtThePositionPlayed) {
    const testing_support::ScopedWorkingDirectory directory;
    const std::string outputFile = (directory.Path() / "played.raw").string();
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnvironment file("SDL_DISKAUDIOFILE", outputFile);
    const ScopedEnvironment pace("SDL_DISKAUDIODELAY", "2"); // write faster than real time

    ASSERT_TRUE(audio::Init(audio::kDefaultDevice, 44100));
    const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(Music()));
    ASSERT_NE(stream, 0u);
    const std::uint64_t start = audio::SecondsToBytes(stream, 0.75);
    ASSERT_TRUE(audio::SetPosition(stream, start));
    ASSERT_TRUE(audio::Play(stream));
    ASSERT_TRUE(WaitForPosition(stream, start + 4 * 22050));
    ASSERT_TRUE(audio::Pause(stream));
    EXPECT_TRUE(audio::Free());

    std::ifstream input(outputFile, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> played(written.size() / 2);
    std::memcpy(played.data(), written.data(), played.size() * 2);

    const auto decoder = audio::Mp3Decoder::Open(Bytes(Music()));
    std::vector<std::int16_t> expected(2 * 20000);
    ASSERT_TRUE(decoder->Seek(start / 4));
    ASSERT_EQ(decoder->Read(expected.data(), 20000), 20000u);

    // Before the stream started the device played silence; after it, the music from 0.75 s on, whole.
    const auto window = expected.begin() + 2 * 256;
    const auto found = std::search(played.begin(), played.end(), expected.begin(), window);
    ASSERT_NE(found, played.end());
    EXPECT_EQ((found - played.begin()) % 2, 0);
    EXPECT_TRUE(std::all_of(played.begin(), found, [](std::int16_t sample) { return sample == 0; }));
    ASSERT_GE(played.end() - found, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), found));
}

// What the stream layer takes as heard on SDL's own drivers, which give no played position: the
// dummy driver and the disk driver each take a period when the last one has played (in real time),
// so the heard count is believed, holds back less than two periods, never goes back, and runs with
// the wall clock.
TEST(AudioDevice, TheHeardPositionFollowsTheWallClockOnTheDummyAndDiskDrivers) {
    const testing_support::ScopedWorkingDirectory directory;
    for (const char* name : {"dummy", "disk"}) {
        SCOPED_TRACE(name);
        const ScopedEnvironment driver("SDL_AUDIODRIVER", name);
        const ScopedEnvironment file("SDL_DISKAUDIOFILE", (directory.Path() / "played.raw").string());
        ASSERT_TRUE(audio::Init(audio::kDefaultDevice, 44100));
        const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(Music()));
        ASSERT_NE(stream, 0u);
        ASSERT_TRUE(audio::Play(stream));
        ASSERT_TRUE(WaitForPosition(stream, 4 * 4410));
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t first = audio::GetAudiblePosition(stream);
        std::uint64_t last = first;
        double seconds = 0.0;
        while (seconds < 0.8) {
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
            const std::uint64_t heard = audio::GetAudiblePosition(stream);
            EXPECT_TRUE(audio::KnowsWhatIsHeard());
            EXPECT_GE(heard, last) << "never back";
            EXPECT_LE(heard, audio::GetPosition(stream)) << "never ahead of what was handed";
            const double latency = audio::OutputLatency();
            EXPECT_GE(latency, 0.0);
            EXPECT_LT(latency, 2.0 * 1024 / 44100.0 + 1e-9) << "less than two periods";
            last = heard;
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const double heardSeconds = static_cast<double>(last - first) / (4 * 44100.0);
        // A period (23 ms) of steps, and room for a machine that is busy.
        EXPECT_NEAR(heardSeconds, seconds, 0.1) << "heard in real time";
        EXPECT_TRUE(audio::Free());
    }
}

} // namespace

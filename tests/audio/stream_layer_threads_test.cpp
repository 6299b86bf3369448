// The stream layer with a device that pulls on a thread of its own while the main thread seeks,
// pauses and resumes: the main thread's calls never wait for decoding, and every pull is whole.
#include "audio/mp3_decoder.h"
#include "audio/stream_layer.h"
#include "audio/stream_layer_seams.h"
#include "mp3_fixture.h"
#include "pulling_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using audio_fixtures::EncodeTestMp3;
using audio_fixtures::Mp3Options;
using audio_fixtures::PullingDevice;

constexpr std::size_t kPeriod = audio::kDevicePeriodFrames;

const std::string& Music() {
    static const std::string file = EncodeTestMp3(Mp3Options{.seconds = 3.0});
    return file;
}

std::span<const std::byte> Bytes(const std::string& file) {
    return std::as_bytes(std::span(file.data(), file.size()));
}

const std::vector<std::int16_t>& FullDecode() {
    static const std::vector<std::int16_t> samples = [] {
        const auto decoder = audio::Mp3Decoder::Open(Bytes(Music()));
        std::vector<std::int16_t> all(decoder->LengthFrames() * 2);
        decoder->Read(all.data(), decoder->LengthFrames());
        return all;
    }();
    return samples;
}

bool IsMusicAt(const std::vector<std::int16_t>& period, std::uint64_t frame) {
    const std::vector<std::int16_t>& full = FullDecode();
    return 2 * (frame + period.size() / 2) <= full.size() &&
           std::equal(period.begin(), period.end(), full.begin() + static_cast<std::ptrdiff_t>(2 * frame));
}

bool IsSilence(const std::vector<std::int16_t>& period) {
    return std::all_of(period.begin(), period.end(), [](std::int16_t sample) { return sample == 0; });
}

class PulledOnItsOwnThread : public ::testing::Test {
protected:
    PulledOnItsOwnThread() : m_opener(audio_fixtures::OpenPullingDevices(m_device)) {
        m_device.credits = 0;
        EXPECT_TRUE(audio::Init(audio::kDefaultDevice, 44100));
        m_stream = audio::CreateStreamFromMemory(Bytes(Music()));
        EXPECT_NE(m_stream, 0u);
    }
    ~PulledOnItsOwnThread() override { audio::Free(); }

    PullingDevice::Control m_device;
    audio::ScopedOutputDeviceOpener m_opener;
    audio::StreamHandle m_stream = 0;
};

// A fill stopped just before it decodes: every call of the main thread still returns, and the
// position set meanwhile is where the next pull starts, exactly.
TEST_F(PulledOnItsOwnThread, CallsDoNotWaitForAFillThatIsDecoding) {
    ASSERT_TRUE(audio::Play(m_stream));
    std::mutex mutex;
    std::condition_variable changed;
    bool decoding = false;
    bool callsDone = false;
    bool heldUp = false;
    {
        const audio::ScopedDecodeHook hook([&] {
            std::unique_lock lock(mutex);
            if (decoding) {
                return; // only the first fill is held
            }
            decoding = true;
            changed.notify_all();
            // Long enough for any machine to make the calls below; a layer that decodes under their
            // lock holds them up until the wait gives up.
            heldUp = !changed.wait_for(lock, std::chrono::seconds(10), [&] { return callsDone; });
        });
        m_device.Grant(1);
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return decoding; });
        }
        const std::uint64_t target = 4 * 33333;
        EXPECT_TRUE(audio::SetPosition(m_stream, target));
        EXPECT_EQ(audio::GetPosition(m_stream), target);
        EXPECT_TRUE(audio::Pause(m_stream));
        EXPECT_EQ(audio::GetState(m_stream), audio::StreamState::Paused);
        EXPECT_TRUE(audio::Play(m_stream));
        EXPECT_EQ(audio::SecondsToBytes(m_stream, 1.0), 176400u);
        EXPECT_GE(audio::OutputLatency(), 0.0);
        audio::GetAudiblePosition(m_stream);
        {
            std::lock_guard lock(mutex);
            callsDone = true;
            changed.notify_all();
        }
        m_device.pulled.WaitFor(1);
    }
    EXPECT_FALSE(heldUp) << "the calls waited for the fill's decoding";
    m_device.Grant(1);
    m_device.pulled.WaitFor(2);
    const auto periods = m_device.pulled.Periods();
    EXPECT_TRUE(IsMusicAt(periods[0], 0)); // decided before the calls
    EXPECT_TRUE(IsMusicAt(periods[1], 33333));
}

// Seeks, pauses and resumes race the pulls. Each pull is whole: the music from where the previous
// pull ended or from a position that was set, or silence while paused; never a mix or a part of one.
// After the race, the pull that follows a seek starts exactly at its position.
TEST_F(PulledOnItsOwnThread, SeeksHammeringAPlayingStreamNeverCutAPull) {
    ASSERT_TRUE(audio::Play(m_stream));
    std::set<std::uint64_t> targets;
    std::uint32_t random = 7;
    std::size_t requests = 0;
    std::size_t granted = 0;
    while (m_device.pulled.Count() < 600) {
        // A few pulls may run between two requests, never enough to reach the end of the music.
        {
            std::lock_guard lock(m_device.mutex);
            if (m_device.credits < 3) {
                m_device.credits += 1;
                ++granted;
                m_device.changed.notify_all();
            }
        }
        switch (requests++ % 4) {
        case 0:
        case 2: {
            random = random * 1664525u + 1013904223u;
            const std::uint64_t frame = (random >> 8) % 88200; // within the first 2 s
            targets.insert(frame);
            ASSERT_TRUE(audio::SetPosition(m_stream, 4 * frame));
            break;
        }
        case 1: audio::Pause(m_stream); break;
        case 3: ASSERT_TRUE(audio::Play(m_stream)); break;
        }
    }
    ASSERT_GT(requests, 100u);

    // The last seek, made while no pull is under way.
    ASSERT_TRUE(audio::Play(m_stream));
    m_device.pulled.WaitFor(granted);
    const std::uint64_t last = 54321;
    ASSERT_TRUE(audio::SetPosition(m_stream, 4 * last));
    m_device.Grant(2);
    m_device.pulled.WaitFor(granted + 2);

    const auto periods = m_device.pulled.Periods();
    std::optional<std::uint64_t> next = 0; // where the music continues; none before the first pull
    std::size_t music = 0;
    std::size_t silent = 0;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::int16_t>& period = periods[i];
        if (next && IsMusicAt(period, *next)) {
            *next += kPeriod;
            ++music;
            continue;
        }
        const auto target = std::find_if(targets.begin(), targets.end(),
                                         [&](std::uint64_t frame) { return IsMusicAt(period, frame); });
        if (target != targets.end()) {
            next = *target + kPeriod;
            ++music;
            continue;
        }
        if (IsSilence(period)) {
            ++silent;
            continue;
        }
        ADD_FAILURE() << "a pull that is neither whole music nor silence";
        break;
    }
    EXPECT_GT(music, 100u);
    EXPECT_GT(silent, 10u);
    ASSERT_EQ(periods.size(), granted + 2);
    EXPECT_TRUE(IsMusicAt(periods[granted], last));
    EXPECT_TRUE(IsMusicAt(periods[granted + 1], last + kPeriod));
}

} // namespace

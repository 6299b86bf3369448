// The demo clock against the music that is heard: on outputs that hold back what they are handed
// (a simulated device with a chosen latency and a clock of its own that runs fast or slow), the demo
// time stays within 10 ms of the audible music at the start, after pause and resume, after the seek
// keys and at the end of the minute, and never moves by more than a small share of a frame.
#include "archive/archive.h"
#include "audio/audio_visual_sync.h"
#include "audio/steady_clock.h"
#include "audio/stream_layer.h"
#include "mp3_fixture.h"
#include "pulling_device.h"
#include "zip_pack.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using audio_fixtures::EncodeTestMp3;
using audio_fixtures::Mp3Options;
using audio_fixtures::PullingDevice;

constexpr double kRate = 44100.0;
constexpr std::int64_t kFrameNanoseconds = 16'666'667;
constexpr double kFrameSeconds = 0.016666;

const std::string& Minute() {
    static const std::string file = EncodeTestMp3(Mp3Options{.seconds = 60.0, .kilobitsPerSecond = 64});
    return file;
}

struct Output {
    const char* name;
    bool realTime;
    double latencySeconds;
    // How much faster the device's clock runs than the timer.
    double drift;
};

// The demo's frames on a stepped timer, and a device whose played position follows its own clock
// with `latency` of music held ahead of it.
class ClockRun {
public:
    explicit ClockRun(const Output& output, audio::ClockSource source = audio::ClockSource::Simulated)
        : m_output(output), m_clock([this] { return m_now; }, source), m_opener(audio_fixtures::OpenPullingDevices(m_device)) {
        m_device.credits = 0;
        m_device.heard = 0;
        m_device.latencyFrames = static_cast<std::uint64_t>(output.latencySeconds * kRate);
        // It pulls a period whenever what it holds falls below its latency.
        m_device.heldAtMost = m_device.latencyFrames + m_device.periodFrames;
        EXPECT_TRUE(audio::Init(output.realTime ? audio::kDefaultDevice : audio::kOfflineDevice,
                                kMusicOutputRate));
        std::string error;
        EXPECT_TRUE(pack::BuildZip({{"dat/", ""}, {kMusicFileName, Minute()}}, m_archive, error)) << error;
        EXPECT_TRUE(MountArchiveBytes(std::as_bytes(std::span(m_archive.data(), m_archive.size()))));
        m_sync = std::make_unique<AudioVisualSync>();
        EXPECT_TRUE(m_sync->LoadMusic());
        // The device has been playing silence for a while before the music starts.
        for (int i = 0; i < 20; ++i) {
            Frame();
        }
    }
    ~ClockRun() {
        m_sync.reset();
        audio::Free();
        UnmountArchive();
    }

    AudioVisualSync& Sync() { return *m_sync; }

    // From now on the device plays on but its count of what it played stands still (a position
    // call that fails, a driver that stalls its counter), until the count is let go again.
    void FreezeCount(bool frozen) { m_countFrozen = frozen; }
    // From now on the device neither plays nor asks for samples (it fell silent, its driver
    // stalled), until it plays again from where it stopped.
    void Silence(bool silent) { m_silent = silent; }
    // From now on the demo draws this many frames a second (60 until told).
    void SetFrameRate(int framesPerSecond) {
        m_framesPerSecond = framesPerSecond;
        m_frameNanoseconds = 1'000'000'000 / framesPerSecond;
    }

    // One frame: time passes, the device plays and pulls what keeps its latency filled, the clock
    // advances. Checks the step and, once the music is heard, the offset.
    void Frame() {
        m_now += m_frameNanoseconds;
        if (!m_silent) {
            m_deviceFrames += static_cast<double>(m_frameNanoseconds) * 1e-9 * kRate * (1.0 + m_output.drift);
        }
        const auto heard = static_cast<std::uint64_t>(m_deviceFrames);
        if (m_output.realTime) {
            while (m_device.filled.load() < heard + m_device.latencyFrames) {
                const std::size_t pulled = m_device.pulled.Count();
                m_device.Grant(1);
                m_device.pulled.WaitFor(pulled + 1);
            }
            if (!m_countFrozen) {
                m_device.heard = static_cast<std::int64_t>(heard);
            }
        } else {
            while (m_pulled < heard) {
                std::vector<std::int16_t> samples(2 * 441);
                audio::RenderOffline(samples);
                m_pulled += 441;
            }
        }
        const double before = m_sync->m_demoTime;
        m_sync->AdvanceClock();
        const double step = m_sync->m_demoTime - before;
        // No jump: a frame moves the picture by at most its own length and the lean (less when the
        // clock has waited for the music part of the frame), never back.
        EXPECT_GE(step, 0.0) << m_sync->m_demoTime;
        EXPECT_LE(step, (1.0 + kClockCorrectionShare) * static_cast<double>(m_frameNanoseconds) * 1e-9 + 1e-6)
            << m_sync->m_demoTime;
    }

    void Frames(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * m_framesPerSecond); ++i) {
            Frame();
        }
    }

    // Runs frames for `seconds` and then checks the offset over the next few frames.
    void RunAndCheck(double seconds, const std::string& when) {
        Frames(seconds);
        for (int i = 0; i < 10; ++i) {
            Frame();
            const double offset = m_sync->AudibleOffset();
            ASSERT_FALSE(std::isnan(offset)) << when;
            EXPECT_LT(std::abs(offset), 0.010) << when << ": " << offset * 1000 << " ms";
        }
    }

private:
    Output m_output;
    std::int64_t m_now = 1'000'000'000'000;
    int m_framesPerSecond = 60;
    std::int64_t m_frameNanoseconds = kFrameNanoseconds;
    audio::ScopedClockOverride m_clock;
    PullingDevice::Control m_device;
    audio::ScopedOutputDeviceOpener m_opener;
    double m_deviceFrames = 0.0;
    bool m_countFrozen = false;
    bool m_silent = false;
    std::uint64_t m_pulled = 0;
    std::string m_archive;
    std::unique_ptr<AudioVisualSync> m_sync;
};

const Output kOutputs[] = {
    {"offline", false, 0.0, 0.0},
    {"a device that plays what it is handed at once", true, 0.0, 0.0},
    {"waveOut's four blocks", true, 4 * 1024 / kRate, 0.0},
    {"half a second of latency", true, 0.5, 0.0},
    {"a device whose clock runs 1% fast", true, 0.1, 0.01},
    {"a device whose clock runs 1% slow, with a large latency", true, 0.4, -0.01},
};

TEST(AudibleClock, StaysWithin10MillisecondsOfTheMusicHeard) {
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.name);
        ClockRun run(output);
        AudioVisualSync& sync = run.Sync();
        sync.PlayFrom(0.0);
        // The clock stands at 0 until the music is heard.
        run.Frames(output.latencySeconds - 0.02);
        EXPECT_EQ(sync.m_demoTime, 0.0);
        run.RunAndCheck(1.0, "after the start");

        sync.TogglePause();
        const double paused = sync.m_demoTime;
        run.Frames(1.0);
        EXPECT_EQ(sync.m_demoTime, paused);
        sync.TogglePause();
        run.RunAndCheck(1.0, "after pause and resume");

        for (int key = 1; key <= 5; ++key) {
            sync.PlayFrom(key * 10.0); // the seek keys within the music
            run.RunAndCheck(output.latencySeconds + 0.3, "after seek key " + std::to_string(key));
        }
        sync.Restart();
        run.RunAndCheck(output.latencySeconds + 0.3, "after restart");
        // On the device's clock: the demo time follows the music, not the timer.
        while (sync.m_demoTime < 59.0 - 10 * kFrameSeconds) {
            run.Frame();
        }
        run.RunAndCheck(0.0, "at 59 s");
        EXPECT_NEAR(sync.m_demoTime, 59.0, 0.05);
    }
}

// A device that plays on while its count of what it played does not move, from the start or from
// the middle of the minute: the count is not believed and the clock runs on the timer, as without a
// device, instead of waiting after a start for as long as the count has stood still (and then
// trailing the music by that much), or leaning towards a position that is not heard.
TEST(AudibleClock, ACountThatDoesNotMoveLeavesTheClockOnTheTimer) {
    const Output output{"waveOut's four blocks", true, 4 * 1024 / kRate, 0.0};
    {
        SCOPED_TRACE("a count that never moves");
        ClockRun run(output);
        AudioVisualSync& sync = run.Sync();
        run.FreezeCount(true);
        run.Frames(5.0); // the device has played silence since the dialog
        sync.PlayFrom(0.0);
        run.Frames(1.0);
        EXPECT_NEAR(sync.m_demoTime, 1.0, 0.02) << "the clock starts at once";
        EXPECT_TRUE(std::isnan(sync.AudibleOffset()));
        run.Frames(10.0);
        EXPECT_NEAR(sync.m_demoTime, 11.0, 0.02) << "on the timer";
    }
    {
        SCOPED_TRACE("a count that stalls mid-minute");
        ClockRun run(output);
        AudioVisualSync& sync = run.Sync();
        sync.PlayFrom(0.0);
        run.RunAndCheck(20.0, "before the stall");
        const double before = sync.m_demoTime;
        run.FreezeCount(true);
        run.Frames(5.0);
        EXPECT_NEAR(sync.m_demoTime - before, 5.0, 0.01) << "on the timer, without leaning";
        EXPECT_TRUE(std::isnan(sync.AudibleOffset()));
        sync.PlayFrom(40.0); // a seek key while the count stands still
        run.Frames(0.5);
        EXPECT_NEAR(sync.m_demoTime, 40.5, 0.02) << "the clock goes on at once";
        run.FreezeCount(false);
        run.RunAndCheck(2.0, "once the count moves again");
    }
}

// A device that falls silent and then plays again from where it stopped. A silence shorter than a
// second is drift to the clock: it leans back to the music, never jumping. A longer one is sound
// that is not there: past the 1 s limit the clock leaves the offset alone and runs on the timer,
// ahead of the music from then on, instead of crawling for many seconds to meet it.
TEST(AudibleClock, OffsetsBeyondOneSecondAreLeftAloneAndSmallerOnesCorrected) {
    const Output output{"half a second of latency", true, 0.5, 0.0};
    const struct {
        double silentSeconds;
        bool corrected;
    } cases[] = {{0.4, true}, {3.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.silentSeconds << " s of silence");
        ClockRun run(output);
        AudioVisualSync& sync = run.Sync();
        sync.PlayFrom(0.0);
        run.RunAndCheck(2.0, "before the silence");
        run.Silence(true);
        run.Frames(c.silentSeconds);
        run.Silence(false);
        if (c.corrected) {
            // A tenth of a step at most: 0.4 s takes about 4 s of leaning.
            run.RunAndCheck(6.0, "after leaning back to the music");
        } else {
            run.Frames(1.0);
            const double offset = sync.AudibleOffset();
            EXPECT_GT(offset, 1.0);
            const double before = sync.m_demoTime;
            run.Frames(5.0);
            EXPECT_NEAR(sync.m_demoTime - before, 5.0, 1e-3) << "on the timer";
            EXPECT_NEAR(sync.AudibleOffset(), offset, 1e-3) << "the offset left as it was";
        }
    }
}

// Frame-exact pictures (the page's stepped clock): a frame-stepped time source moves the demo by
// exactly its steps from the first frame on, whatever the output holds back and however its clock runs.
TEST(AudibleClock, AFrameSteppedClockTakesExactlyItsSteps) {
    ClockRun run({"a device whose clock runs 1% fast, with a large latency", true, 0.4, 0.01},
                 audio::ClockSource::FrameStepped);
    AudioVisualSync& sync = run.Sync();
    sync.PlayFrom(0.0);
    for (int frame = 1; frame <= 120; ++frame) {
        run.Frame();
        ASSERT_EQ(sync.m_deltaTime, kFrameSeconds) << "frame " << frame;
    }
    sync.TogglePause();
    sync.TogglePause();
    run.Frame();
    EXPECT_EQ(sync.m_deltaTime, kFrameSeconds) << "after pause and resume";
}

} // namespace

// A short stutter of the sound (a starved output plays nothing for 83 ms) puts the picture ahead of
// it. The clock finds the music again as soon at 12 frames a second as at 60: a crowded machine,
// which stutters most, must not also take longest to bring picture and sound together.
TEST(AudibleClock, FindsTheMusicAgainAfterAStutterAsSoonAtAnyFrameRate) {
    const Output output{"waveOut's four blocks", true, 4 * 1024 / kRate, 0.0};
    for (const int framesPerSecond : {60, 12}) {
        SCOPED_TRACE(testing::Message() << framesPerSecond << " frames a second");
        ClockRun run(output);
        AudioVisualSync& sync = run.Sync();
        sync.PlayFrom(0.0);
        run.RunAndCheck(2.0, "before the stutter");
        run.SetFrameRate(framesPerSecond);
        run.Silence(true);
        for (int frame = 0; frame < framesPerSecond / 12; ++frame) {
            run.Frame();
        }
        run.Silence(false);
        double found = -1.0;
        for (int frame = 1; frame <= 3 * framesPerSecond; ++frame) {
            run.Frame();
            if (std::abs(sync.AudibleOffset()) < 0.010) {
                found = static_cast<double>(frame) / framesPerSecond;
                break;
            }
        }
        EXPECT_GT(found, 0.0) << "never within 10 ms again";
        EXPECT_LE(found, 1.0) << "within 10 ms again only after " << found << " s";
    }
}

// The waveOut output device under refusals of the device: a refused block write is reported once
// and playback goes on; writes refused for good are reported once and the device falls silent, as a
// demo without a sound device is; a block the device cannot prepare leaves the demo without one.
// Refused blocks count as played, never as music still to be heard.
#include "audio/stream_layer.h"
#include "audio/win32/waveout_calls.h"
#include "mp3_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}

// Which calls of the stand-ins are refused, counted from 1.
std::atomic<int> g_writes{0};
int g_refuseWritesFrom = 0;
int g_refuseWritesTo = 0;
bool g_refusePrepare = false;

MMRESULT WINAPI Write(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    ++g_writes;
    if (g_writes >= g_refuseWritesFrom && g_writes <= g_refuseWritesTo) {
        return MMSYSERR_NOMEM;
    }
    return waveOutWrite(device, header, size);
}

MMRESULT WINAPI Prepare(HWAVEOUT device, LPWAVEHDR header, UINT size) {
    return g_refusePrepare ? MMSYSERR_NOMEM : waveOutPrepareHeader(device, header, size);
}

// Puts the stand-ins in place of the device's calls while it lives.
class RefusingDevice {
public:
    RefusingDevice(int refuseFrom, int refuseTo, bool refusePrepare) : m_saved(audio::TheWaveOutCalls()) {
        g_writes = 0;
        g_refuseWritesFrom = refuseFrom;
        g_refuseWritesTo = refuseTo;
        g_refusePrepare = refusePrepare;
        Reports().clear();
        audio::TheWaveOutCalls().write = Write;
        audio::TheWaveOutCalls().prepareHeader = Prepare;
        audio::TheWaveOutCalls().report = [](std::string_view text) { Reports().emplace_back(text); };
    }
    ~RefusingDevice() { audio::TheWaveOutCalls() = m_saved; }

private:
    audio::WaveOutCalls m_saved;
};

const std::string& Music() {
    static const std::string file = audio_fixtures::EncodeTestMp3(audio_fixtures::Mp3Options{.seconds = 3.0});
    return file;
}

// Whether the stream is still being fed: its position moves within a second.
bool Advances(audio::StreamHandle stream) {
    const std::uint64_t before = audio::GetPosition(stream);
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (audio::GetPosition(stream) != before) {
            return true;
        }
    }
    return false;
}

// Waits until the device has tried `count` writes, or a few seconds have shown it never will.
void WaitForWrites(int count) {
    for (int i = 0; i < 500 && g_writes < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(WaveOutDevice, RefusedWritesAreReportedOnceThenPlaybackRecoversOrFallsSilent) {
    {
        // A device must open at all for this test; Wine gives one even without a sound card.
        ASSERT_TRUE(audio::Init(audio::kDefaultDevice, 44100)) << "no waveOut device";
        audio::Free();
    }
    struct Case {
        const char* name;
        int refuseFrom;
        int refuseTo;
        bool playsOn;
    };
    const Case cases[] = {
        {"the first write refused", 1, 1, true},
        {"four writes in a row refused later on, one for each block", 6, 9, true},
        {"every write refused", 1, 1 << 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RefusingDevice refusing(c.refuseFrom, c.refuseTo, false);
        ASSERT_TRUE(audio::Init(audio::kDefaultDevice, 44100));
        const audio::StreamHandle stream =
            audio::CreateStreamFromMemory(std::as_bytes(std::span(Music().data(), Music().size())));
        ASSERT_NE(stream, 0u);
        ASSERT_TRUE(audio::Play(stream));
        // Long enough for the refusals to happen and, when they end, for playback to go on.
        WaitForWrites(c.refuseFrom + 12);
        if (c.playsOn) {
            EXPECT_TRUE(Advances(stream));
        } else {
            // Given up after two seconds of refusals: nothing more is asked of the music.
            WaitForWrites(86);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(Advances(stream));
            EXPECT_EQ(g_writes, 86);
        }
        // Refused frames never reached the device and never will: they count as played, so the
        // output holds no more than its blocks and its count of what it played is believed.
        EXPECT_TRUE(audio::KnowsWhatIsHeard());
        const double latency = audio::OutputLatency();
        EXPECT_LE(latency, 5 * 1024 / 44100.0);
        if (!c.playsOn) {
            EXPECT_EQ(latency, 0.0) << "nothing is waiting to be heard";
            EXPECT_EQ(audio::GetAudiblePosition(stream), audio::GetPosition(stream));
        }
        EXPECT_TRUE(audio::Free());
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_NE(Reports()[0].find("waveOutWrite failed"), std::string::npos) << Reports()[0];
    }
}

TEST(WaveOutDevice, ABlockThatCannotBePreparedLeavesTheDemoWithoutADevice) {
    const RefusingDevice refusing(0, 0, true);
    EXPECT_FALSE(audio::Init(audio::kDefaultDevice, 44100));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("waveOutPrepareHeader failed"), std::string::npos) << Reports()[0];
    EXPECT_EQ(audio::CreateStreamFromMemory(std::as_bytes(std::span(Music().data(), Music().size()))), 0u);
    EXPECT_FALSE(audio::Free());
}

} // namespace

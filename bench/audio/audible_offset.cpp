// Measures, in real time on the platform's own output device, how far the demo clock is from the
// music being heard, second by second over a minute of music: the clock as it now runs (waiting
// for the first sample to be heard, leaning towards the audible position) and, beside it, a clock
// that runs on the timer alone from the moment the music was handed to the output (as the clock
// did before). The audible position is the output's own: its played position where the platform
// gives one, its estimate where it does not.
//
//   audible_offset [seconds]      (default 60; the music is the 60 s test fixture)
#include "archive/archive.h"
#include "audio/audio_visual_sync.h"
#include "audio/steady_clock.h"
#include "audio/stream_layer.h"
#include "mp3_fixture.h"
#include "zip_pack.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const std::string music =
        audio_fixtures::EncodeTestMp3(audio_fixtures::Mp3Options{.seconds = 60.0, .kilobitsPerSecond = 64});
    std::string archive;
    std::string error;
    if (!pack::BuildZip({{"dat/", ""}, {kMusicFileName, music}}, archive, error) ||
        !MountArchiveBytes(std::as_bytes(std::span(archive.data(), archive.size())))) {
        std::fprintf(stderr, "audible_offset: cannot pack the music: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    {
        AudioVisualSync sync;
        if (!audio::PlaysInRealTime() || !sync.LoadMusic()) {
            std::fprintf(stderr, "audible_offset: no real-time output device\n");
            status = 1;
        } else {
            std::printf("output latency before playing: %.1f ms\n", audio::OutputLatency() * 1000.0);
            std::printf("%8s %10s %12s %14s %12s\n", "second", "demo time", "latency ms", "timer-only ms",
                        "clock ms");
            const std::int64_t handedAt = audio::SteadyClockNow();
            sync.PlayFrom(0.0);
            const auto frame = std::chrono::nanoseconds(16'666'667);
            auto next = std::chrono::steady_clock::now();
            int reported = 0;
            double worstTimer = 0.0;
            double worstClock = 0.0;
            double sumClock = 0.0;
            int samples = 0;
            const int frames = static_cast<int>(seconds * 60.0);
            for (int i = 0; i < frames; ++i) {
                next += frame;
                std::this_thread::sleep_until(next);
                sync.AdvanceClock();
                const double audible = audio::BytesToSeconds(sync.m_stream, audio::GetAudiblePosition(sync.m_stream));
                const double timerClock = static_cast<double>(audio::SteadyClockNow() - handedAt) * 1e-9;
                const double offset = sync.AudibleOffset();
                if (audible <= 0.0 || std::isnan(offset)) {
                    continue; // nothing heard yet
                }
                const double timerOffset = timerClock - audible;
                worstTimer = std::max(worstTimer, std::abs(timerOffset));
                worstClock = std::max(worstClock, std::abs(offset));
                sumClock += std::abs(offset);
                ++samples;
                if (static_cast<int>(sync.m_demoTime) > reported || i + 1 == frames) {
                    reported = static_cast<int>(sync.m_demoTime);
                    std::printf("%8d %10.3f %12.1f %14.1f %12.1f\n", reported, sync.m_demoTime,
                                audio::OutputLatency() * 1000.0, timerOffset * 1000.0, offset * 1000.0);
                    std::fflush(stdout);
                }
            }
            std::printf("largest offset: timer-only %.1f ms, clock %.1f ms; mean |offset| of the clock %.2f ms over "
                        "%d frames\n",
                        worstTimer * 1000.0, worstClock * 1000.0, samples > 0 ? sumClock * 1000.0 / samples : 0.0,
                        samples);
        }
    }
    UnmountArchive();
    return status;
}

// LoadMusic of a music file the size of the demo's (60 s of stereo at 192 kbit/s, about 1.4 MB, packed
// deflated in an in-memory archive as the demo's is), its two halves, and what decoding costs while
// the music plays: offline in device-sized blocks, and through SDL's dummy device in real time.
#include "support/allocation_counter.h"
#include "archive/archive.h"
#include "audio/audio_visual_sync.h"
#include "audio/stream_layer.h"
#include "mp3_fixture.h"
#include "zip_pack.h"

#include <benchmark/benchmark.h>
#include <physfs.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kMusicSeconds = 60.0;

const std::string& Music() {
    static const std::string file = audio_fixtures::EncodeTestMp3(
        {.sampleRate = 44100, .channels = 2, .seconds = kMusicSeconds, .kilobitsPerSecond = 192});
    return file;
}

std::span<const std::byte> Bytes(const std::string& bytes) {
    return std::as_bytes(std::span(bytes.data(), bytes.size()));
}

const std::string& Archive() {
    static const std::string archive = [] {
        std::string bytes;
        std::string error;
        pack::BuildZip({{"dat/", ""}, {kMusicFileName, Music()}}, bytes, error);
        return bytes;
    }();
    return archive;
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_LoadMusic(benchmark::State& state) {
    audio::Init(audio::kOfflineDevice, kMusicOutputRate);
    MountArchiveBytes(Bytes(Archive()));
    {
        AudioVisualSync sync;
        long allocations = 0;
        for (auto _ : state) {
            const long before = AllocationCount();
            const bool loaded = sync.LoadMusic();
            allocations += AllocationCount() - before;
            if (!loaded) {
                state.SkipWithError("LoadMusic failed");
                break;
            }
        }
        state.counters["file_bytes"] = static_cast<double>(Music().size());
        state.counters["allocs_per_load"] =
            static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    }
    UnmountArchive();
}
BENCHMARK(BM_LoadMusic)->Unit(benchmark::kMillisecond);

// The first half of LoadMusic: the whole file out of the archive (inflating it).
void BM_ReadMusicFromArchive(benchmark::State& state) {
    MountArchiveBytes(Bytes(Archive()));
    for (auto _ : state) {
        std::string bytes = ReadArchiveFile(kMusicFileName);
        benchmark::DoNotOptimize(bytes.data());
    }
    UnmountArchive();
}
BENCHMARK(BM_ReadMusicFromArchive)->Unit(benchmark::kMillisecond);

// The second half: the stream over bytes already in memory (one scan of the frame headers).
void BM_CreateStream(benchmark::State& state) {
    audio::Init(audio::kOfflineDevice, kMusicOutputRate);
    for (auto _ : state) {
        const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(Music()));
        benchmark::DoNotOptimize(stream);
        audio::FreeStream(stream);
    }
    audio::Free();
}
BENCHMARK(BM_CreateStream)->Unit(benchmark::kMillisecond);

// The whole music pulled in the device's 1024-frame blocks: CPU time against playing time.
void BM_DecodeWholeMusicOffline(benchmark::State& state) {
    audio::Init(audio::kOfflineDevice, kMusicOutputRate);
    const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(Music()));
    std::vector<std::int16_t> block(2 * 1024);
    double cpu = 0.0;
    double played = 0.0;
    for (auto _ : state) {
        audio::SetPosition(stream, 0);
        audio::Play(stream);
        const double before = ProcessCpuSeconds();
        std::size_t frames = 0;
        while (audio::GetState(stream) == audio::StreamState::Playing) {
            audio::RenderOffline(block);
            frames += 1024;
        }
        cpu += ProcessCpuSeconds() - before;
        played += static_cast<double>(frames) / kMusicOutputRate;
    }
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / played;
    audio::Free();
}
BENCHMARK(BM_DecodeWholeMusicOffline)->Unit(benchmark::kMillisecond);

// Real-time playback through SDL's dummy device for a few seconds: all the CPU time the process
// spends meanwhile (the main thread sleeps), against the time played.
void BM_PlayThroughDummyDevice(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        if (!audio::Init(audio::kDefaultDevice, kMusicOutputRate)) {
            state.SkipWithError("the dummy device did not open");
            break;
        }
        const audio::StreamHandle stream = audio::CreateStreamFromMemory(Bytes(Music()));
        const double before = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        audio::Play(stream);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double played = static_cast<double>(audio::GetPosition(stream)) / (4.0 * kMusicOutputRate);
        const double cpu = ProcessCpuSeconds() - before;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        audio::Free();
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        state.counters["seconds_played"] = played;
    }
}
BENCHMARK(BM_PlayThroughDummyDevice)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The music is generated on every build that touches its generator, on a machine shared by the
// whole team: synthesis and encoding together must stay well under 20 seconds.
#include <benchmark/benchmark.h>

#include "synth/arrangement.h"
#include "synth/mastering.h"
#include "synth/mp3_encoder.h"

namespace {

// Rendered and mixed on the first call, then kept until exit, so later callers get the same buffer
// without paying for synthesis.
const music::StereoBuffer& MixedTrack() {
    static const music::StereoBuffer mix = music::MixStems(music::RenderStems());
    return mix;
}

const music::StereoBuffer& MasteredTrack() {
    static const music::StereoBuffer mastered = [] {
        // Master works in place, so it gets a copy and the cached mix stays unmastered for
        // BM_Mastering.
        music::StereoBuffer copy = MixedTrack();
        music::Master(copy, -14.0, -2.0);
        return copy;
    }();
    return mastered;
}

// Runs all three stages afresh, leaving the cached tracks alone so that the time includes
// synthesis.
void BM_WholeTrack(benchmark::State& state) {
    for (auto _ : state) {
        music::StereoBuffer mix = music::MixStems(music::RenderStems());
        music::Master(mix, -14.0, -2.0);
        const auto mp3 = music::EncodeMp3(mix, 192);
        benchmark::DoNotOptimize(mp3.data());
    }
}
BENCHMARK(BM_WholeTrack)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Synthesis(benchmark::State& state) {
    for (auto _ : state) {
        const music::StereoBuffer mix = music::MixStems(music::RenderStems());
        benchmark::DoNotOptimize(mix.left.data());
    }
}
BENCHMARK(BM_Synthesis)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Mastering(benchmark::State& state) {
    // Fetched ahead of the loop so that a first call's synthesis isn't timed.
    const music::StereoBuffer& mix = MixedTrack();
    for (auto _ : state) {
        // Every pass needs unmastered input; the copy itself is timed too.
        music::StereoBuffer copy = mix;
        const music::MasterFigures figures = music::Master(copy, -14.0, -2.0);
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(BM_Mastering)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Encoding(benchmark::State& state) {
    // Also builds the mix if no earlier benchmark has, all before timing starts.
    const music::StereoBuffer& mastered = MasteredTrack();
    for (auto _ : state) {
        const auto mp3 = music::EncodeMp3(mastered, 192);
        benchmark::DoNotOptimize(mp3.data());
    }
}
BENCHMARK(BM_Encoding)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

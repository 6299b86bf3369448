// Reads a planet-sized model text (11520 vertices in the shipped column layout, about 933 KB) with the
// model reader and, in the same run, with a plain std::istringstream reading of the same text. When the
// content generator has written the real planet file into the build, it is measured as well.
#include "support/allocation_counter.h"
#include "assets/model_text.h"
#include "assets/stream_model_reader.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// A UV sphere of 3840 triangles written like the shipped files: "%10.6f" columns, one vertex a line.
std::string PlanetText() {
    // Ring 0 is one pole and ring 40 the other, so the loops below step over bands and quads while
    // `vertex` is also called with ring 40 and segment 48, the far edges of the last ones.
    constexpr int kRings = 40;
    constexpr int kSegments = 48; // 40 x 48 quads x 2 triangles x 3 vertices = 11520
    std::string text = "Vertex Count: " + std::to_string(kRings * kSegments * 6) + "\n\nData:\n\n";
    // A line is eight 10-character columns and a newline, 81 bytes and a terminator. The widest
    // value, -12.000000, fills its column exactly, so neighbouring numbers can touch with no space
    // between them.
    char line[128];
    const auto vertex = [&](int ring, int segment) {
        const double theta = std::numbers::pi * ring / kRings;
        const double phi = 2.0 * std::numbers::pi * segment / kSegments;
        // The unit-sphere point doubles as the normal; the position is the same point times 12. At
        // segment 48 the angle is back at the start, but the texture coordinate is 1, not 0, so
        // the seam does not run the picture backwards.
        const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                     z = std::sin(theta) * std::sin(phi);
        std::snprintf(line, sizeof line, "%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f\n", 12.0 * x,
                      12.0 * y, 12.0 * z, static_cast<double>(segment) / kSegments,
                      static_cast<double>(ring) / kRings, x, y, z);
        text += line;
    };
    // The six calls write two triangles that share the quad's diagonal, repeating its two corners
    // because the format has no indices. At each pole one of the two has no area, yet it still
    // counts towards the 11520 in the header.
    for (int ring = 0; ring < kRings; ++ring) {
        for (int segment = 0; segment < kSegments; ++segment) {
            vertex(ring, segment);
            vertex(ring + 1, segment);
            vertex(ring, segment + 1);
            vertex(ring, segment + 1);
            vertex(ring + 1, segment);
            vertex(ring + 1, segment + 1);
        }
    }
    return text;
}

// When the file cannot be opened the result is an empty string, which ReadModel reports as a
// skipped case.
std::string ShippedPlanetText() {
    std::ifstream file(std::string(DEMO_BUILD_DIR) + "/dat/models/new-mars.txt", std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

template <bool kStream> void ReadModel(benchmark::State& state, const std::string& text) {
    if (text.empty()) {
        state.SkipWithError("no model text");
        return;
    }
    // Kept outside the loop, so every pass hands the parser the same vector along with whatever
    // capacity it still holds.
    std::vector<ModelVertex> vertices;
    long allocations = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        const bool ok = kStream ? testing_support::ReadModelWithStream(text, vertices)
                                : ParseModelVertices(text, vertices);
        allocations += AllocationCount() - before;
        if (!ok) {
            state.SkipWithError("the text did not parse");
            return;
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["vertices"] = static_cast<double>(vertices.size());
    state.counters["text_KB"] = static_cast<double>(text.size()) / 1000.0;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Built on the first call and shared by both readers. The argument is evaluated before ReadModel
// starts, so building the text is never timed.
const std::string& Planet() {
    static const std::string text = PlanetText();
    return text;
}
const std::string& ShippedPlanet() {
    static const std::string text = ShippedPlanetText();
    return text;
}

void BM_ModelReader_Planet(benchmark::State& state) {
    ReadModel<false>(state, Planet());
}
void BM_Istringstream_Planet(benchmark::State& state) {
    ReadModel<true>(state, Planet());
}
void BM_ModelReader_ShippedPlanet(benchmark::State& state) {
    ReadModel<false>(state, ShippedPlanet());
}
void BM_Istringstream_ShippedPlanet(benchmark::State& state) {
    ReadModel<true>(state, ShippedPlanet());
}

BENCHMARK(BM_ModelReader_Planet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Istringstream_Planet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelReader_ShippedPlanet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Istringstream_ShippedPlanet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
